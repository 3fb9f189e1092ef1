# Every command line of brisalto(1)'s EXAMPLES, run as a reader would paste it, in a home
# of its own holding the files the examples name: each must exit 0. The lines that need a
# burner (/dev/...) and those of other programs are not run; /media/dvd is a disc built
# here, and a stdio: drive's file in /tmp goes into that home. A brisalto line the page
# gains is run too, so the page cannot show a command the program no longer takes.
#   bash man_examples_test.sh <brisalto.1> <brisalto>
set -u
page=$(realpath "$1")
program=$(realpath "$2")
for tool in sox genisoimage xorriso; do
    command -v "$tool" >/dev/null || {
        echo "$tool is not installed"
        exit 77
    }
done
HOME=$(mktemp -d) || exit 1
trap 'rm -rf "$HOME"' EXIT
export HOME BRISALTO_LANG=en
unset BRISALTO_HOME XDG_DATA_HOME
cd "$HOME" || exit 1
# The examples run one after another into the same folders: the questions about replacing
# what an example before made are answered Yes.
brisalto() { "$program" --yes "$@"; }

tone() { sox -n -r "$1" -c 2 -b "$2" "$3" synth "$4" sine 440 vol 0.3 || exit 1; }
mkdir -p music/live music/album music/hires media
tone 48000 16 01.wav 3
tone 44100 16 02.wav 2
tone 48000 16 song.wav 2
tone 48000 16 concert.wav 4
for n in 1 2; do
    tone 48000 16 "music/live/0$n.wav" 2
    tone 44100 16 "music/album/0$n.wav" 2
    tone 96000 24 "music/hires/0$n.flac" 2
done
tone 44100 16 concert.flac 9
cat >concert.cue <<'EOF'
PERFORMER "The Band"
TITLE "Live at Home"
FILE "concert.flac" WAVE
  TRACK 01 AUDIO
    TITLE "Opening"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Encore"
    INDEX 00 00:04:00
    INDEX 01 00:05:00
EOF
{ brisalto author -o media/dvd/VIDEO_TS 01.wav -t song.wav &&
    brisalto author -o disc/VIDEO_TS 01.wav &&
    brisalto iso -o disc.iso disc; } >/dev/null 2>&1 || {
    echo "the fixtures cannot be made"
    exit 1
}

# The lines between .EX and .EE after .SH EXAMPLES, the man escapes undone, the lines
# ending in a backslash joined with the next.
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.EX/,/^\.EE/{/^\.E[XE]/d;p}' |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g' | sed -e ':a' -e '/\\$/{N;s/\\\n *//;ba}')
failed=0 ran=0
while IFS= read -r line; do
    [[ $line == brisalto\ * ]] || continue
    [[ $line == *" /dev/"* ]] && continue
    line=${line//\/media\/dvd/$HOME/media/dvd}
    line=${line//stdio:\/tmp\//stdio:$HOME/}
    ((ran++))
    if ! out=$(eval "$line" 2>&1); then
        echo "failed: $line"
        echo "$out" | head -20
        failed=1
    fi
done <<<"$examples"
((ran >= 8)) || {
    echo "only $ran examples found"
    failed=1
}
# The schedule example writes into the program folder's default place.
[[ -f .local/share/brisalto/BRISALTO.EXT ]] || {
    echo "the schedule example did not reach ~/.local/share/brisalto/BRISALTO.EXT"
    failed=1
}
exit $failed
