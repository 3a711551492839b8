#!/bin/sh
# Runs one libFuzzer target of build-fuzz on its seeds, with the leak suppressions of lsan.supp.
# New inputs go to build-fuzz/corpus/<target>, findings (crash-*, leak-*, timeout-*, oom-*) and
# the log to build-fuzz/findings/<target>.
#
#     fuzz/run.sh <target> [seconds] [libFuzzer options...]     # 600 seconds when none are given
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=${VEXA_FUZZ_BUILD:-$source/build-fuzz}
[ $# -ge 1 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
target=$1
shift
seconds=600
if [ $# -ge 1 ]; then
    case $1 in -*) ;; *) seconds=$1; shift ;; esac
fi

# Each target's seeds and the longest input worth trying: the readers of texts get long inputs,
# so that work that grows faster than the text shows as a timeout.
case $target in
germFuzz) seeds=$build/seeds; max=4096; "$here/seeds.py" "$seeds" >/dev/null ;;
csvFuzz) seeds=$here/csvSeeds; max=4096 ;;
csvHeaderFuzz) seeds=$here/csvHeaderSeeds; max=16384 ;;
structureFuzz) seeds="$source/tests/core/data/germ $source/tests/core/data/germResult"; max=8192 ;;
packetFuzz) seeds=$here/packetSeeds; max=4096 ;;
zipFuzz) seeds=$here/zipSeeds; max=16384 ;;
zizipFuzz) seeds=$here/zizipSeeds; max=8192 ;;
iniFuzz) seeds=$here/iniSeeds; max=65536 ;;
archiveFuzz) seeds=$here/archiveSeeds; max=8192 ;;
importFuzz) seeds=$here/importSeeds; max=16384 ;;
templateFuzz) seeds=$here/templateSeeds; max=65536 ;;
regionFuzz) seeds=$here/regionSeeds; max=16384 ;;
datesFuzz) seeds=$here/datesSeeds; max=16384 ;;
answersFuzz) seeds=$here/answersSeeds; max=16384 ;;
settingsFuzz) seeds="$here/settingsSeeds $here/iniSeeds"; max=65536 ;;
desktopFuzz) seeds=$here/desktopSeeds; max=16384 ;;
pictureFuzz) seeds=$here/pictureSeeds; max=65536 ;;
cardAnswersFuzz) seeds=$here/cardAnswersSeeds; max=16384 ;;
windowAnswersFuzz) seeds=$here/windowAnswersSeeds; max=16384 ;;
*) echo "no fuzz target $target" >&2; exit 2 ;;
esac

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
cd "$findings"
# shellcheck disable=SC2086 # the seed folders are a list
LSAN_OPTIONS=suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS} \
UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS} \
    exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max" \
    -artifact_prefix="$findings/" "$@" "$corpus" $seeds
