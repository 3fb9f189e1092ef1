// The program state with the front end's prompter and progress beside it, as the session
// pairs them for a job: tests that build or extract through the lower entry points keep
// them here, and the slices handed down report to that progress.
#pragma once

#include "app/context.h"
#include "platform/progress.h"
#include "platform/prompter.h"

namespace brisalto::testing {

struct TestContext : Context {
  platform::Prompter* prompter = nullptr;
  // The progress of the test's jobs; a silent one when null.
  platform::Progress* progress = nullptr;

  platform::Progress& Progress() { return progress ? *progress : silent_; }

  using Context::converter;
  using Context::extract_job;
  using Context::job;
  using Context::title_job;
  platform::Job job() { return Context::job(Progress()); }
  audio::RateConverter converter() { return Context::converter(Progress()); }
  vob::TitleJob title_job() { return Context::title_job(Progress()); }
  extract::ExtractJob extract_job() { return Context::extract_job(*prompter, Progress()); }

 private:
  platform::NullProgress silent_;
};

}  // namespace brisalto::testing
