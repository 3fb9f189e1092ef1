// The program state with the front end's prompter beside it, as the session pairs them
// for a job: tests that build or extract through the lower entry points keep both here.
#pragma once

#include "app/context.h"
#include "platform/prompter.h"

namespace brisalto::testing {

struct TestContext : Context {
  platform::Prompter* prompter = nullptr;

  extract::ExtractJob extract_job() { return Context::extract_job(*prompter); }
};

}  // namespace brisalto::testing
