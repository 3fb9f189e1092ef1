# The bash completion script, sourced into a plain bash (no bash-completion loaded):
# what it offers for a row of command lines.
# Given the program too, every option its help lists for a sub-command (the global ones
# left out) must be offered after that sub-command, so that the two cannot drift apart.
#   bash completion_test.sh <completion script> [<brisalto>]
set -u
program=${2:+$(realpath "$2")}
source "$1" || exit 1
cd "$(mktemp -d)" || exit 1
mkdir disc
touch song.wav SONG.FLAC notes.txt disc/VTS_01_1.VOB disc/VTS_01_0.IFO disc/x.bup
failed=0
# expect "words..." "completions, sorted, space-separated"
expect() {
    COMP_WORDS=($1)
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _brisalto
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $got != "$2" ]]; then
        echo "'$1': got '$got', expected '$2'"
        failed=1
    fi
}
expect "brisalto au" "author"
expect "brisalto s" "schedule settings"
expect "brisalto --yes -q ex" "extract"
expect "brisalto --lang en " "author burn demo extract help iso probe schedule settings verify"
expect "brisalto --lang " "en ja"
expect "brisalto author --play-mode " "endless next repeat stop"
expect "brisalto author --play-mode = " "endless next repeat stop"
expect "brisalto author --play-mode = e" "endless"
expect "brisalto author --play-mode=s" "--play-mode=stop"
expect "brisalto author --resampler " "1 2 hq"
expect "brisalto extract --split c" "cells chapters"
expect "brisalto extract --stream " "1 2 3 4 5 6 7 8 auto"
expect "brisalto extract --st" "--stream"
expect "brisalto extract --format " "flac wav"
expect "brisalto author --no-g" "--no-gapless"
expect "brisalto author --dr" "--dry-run"
expect "brisalto burn --d" "--device"
expect "brisalto author " "SONG.FLAC disc song.wav"
expect "brisalto extract disc/" "disc/VTS_01_0.IFO disc/VTS_01_1.VOB"
expect "brisalto probe s" "song.wav"
expect "brisalto help i" "iso"
expect "brisalto verify --no-a" "--no-autoplay"
expect "brisalto author --ver" "--verify"
expect "brisalto author --lpcm " "16/48 16/96 20/48 20/96 24/48 24/96"
expect "brisalto probe --l" "--lpcm"
expect "brisalto extract --res" "--resampler"
if [[ -n $program ]]; then
    for cmd in author extract iso burn probe schedule settings demo verify; do
        # The option column of the help: "  -o, --output=OUTDIR", "      --[no-]gapless".
        help=$(BRISALTO_LANG=en BRISALTO_HOME=$PWD/home "$program" "$cmd" --help |
            sed -n '/^options:/,/^$/p' | grep -oE '^  (-[a-z], |    )--(\[no-\])?[a-z0-9-]+' |
            sed -E 's/^ +//; s/, / /; s/=.*//')
        [[ -n $help ]] || [[ $cmd == settings ]] || {
            echo "$cmd --help lists no options"
            failed=1
        }
        COMP_WORDS=(brisalto "$cmd" -)
        COMP_CWORD=2
        COMPREPLY=()
        _brisalto
        offered=" ${COMPREPLY[*]} "
        listed=" --help "
        for word in $help; do
            names=("${word/\[no-\]/}")
            [[ $word == *"[no-]"* ]] && names+=("${word/\[no-\]/no-}")
            for name in "${names[@]}"; do
                listed+="$name "
                [[ $offered == *" $name "* ]] || {
                    echo "brisalto $cmd: $name is in --help but not offered"
                    failed=1
                }
            done
        done
        # The values of an option that has a list of them, as the help gives them.
        while IFS= read -r pair; do
            name=${pair%%=*}
            want=$(tr '|' '\n' <<<"${pair#*=}" | grep -v '[A-Z]' | sort | xargs)
            COMP_WORDS=(brisalto "$cmd" "$name" "")
            COMP_CWORD=3
            COMPREPLY=()
            _brisalto
            got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
            [[ $got == "$want" ]] || {
                echo "brisalto $cmd $name: offers '$got', --help lists '$want'"
                failed=1
            }
        done < <(BRISALTO_LANG=en BRISALTO_HOME=$PWD/home "$program" "$cmd" --help |
            sed -n '/^options:/,/^$/p' | grep -oE -- '--[a-z0-9-]+=[^ ]*[|][^ ]*')
        for name in $offered; do
            [[ $listed == *" $name "* ]] || {
                echo "brisalto $cmd: $name is offered but not in --help"
                failed=1
            }
        done
    done
fi
complete -p brisalto | grep -q -- '-F _brisalto brisalto' || {
    echo "not registered for brisalto"
    failed=1
}
exit $failed
