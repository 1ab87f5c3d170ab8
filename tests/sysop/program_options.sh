#!/usr/bin/env bash
# The three programs as a sysop first tries them: --help and --version answer on stdout
# with exit 0, and a wrong command line names the word at fault on stderr with exit 2.
set -uo pipefail
door=$1 pack=$2 reg=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$door" "$pack" "$reg"; do
  name=$(basename "$program")
  "$program" --help >out.txt 2>err.txt
  code=$?
  [ $code -eq 0 ] && [ -s out.txt ] && [ ! -s err.txt ] || fail "$name --help: exit $code, $(head -c 200 err.txt)"
  "$program" --version >out.txt 2>err.txt
  code=$?
  [ $code -eq 0 ] && [ "$(cat out.txt)" = "$name 1.04" ] || fail "$name --version: exit $code, '$(cat out.txt)'"
done

# Wherever --help, --version or --check stands among other words it answers, as a sysop
# who adds it to a command line copied from the BBS expects.
# program | arguments | exit | what stdout must hold
while IFS='|' read -r program args want_code wanted; do
  # shellcheck disable=SC2086  # the arguments are words
  "$program" $args >out.txt 2>err.txt
  code=$?
  [ $code -eq "$want_code" ] && grep -qF -- "$wanted" out.txt && [ ! -s err.txt ] ||
    fail "$(basename "$program") $args: exit $code, '$(head -c 200 out.txt)', '$(head -c 200 err.txt)'"
done <<LIST
$door|/D2 door32.sys /Pstdio --help|0|Usage: zorbelin
$door|/D0 --version --check|0|zorbelin 1.04
$door|/D2 door32.sys /Pstdio --check|1|A visit would not run.
$reg|import --help|0|usage: zorbeln-reg
$reg|-f x.usr list --version|0|zorbeln-reg 1.04
$pack|pack --help|0|usage: zorbeln-pack
LIST

# program | arguments | what stderr's first line must hold
while IFS='|' read -r program args wanted; do
  # shellcheck disable=SC2086  # the arguments are words
  "$program" $args >out.txt 2>err.txt
  code=$?
  first=$(head -n 1 err.txt)
  [ $code -eq 2 ] || fail "$(basename "$program") $args: exit $code"
  [[ $first == *"$wanted"* ]] || fail "$(basename "$program") $args: '$first' does not hold '$wanted'"
done <<LIST
$door|--chek|unknown option "--chek"
$door|--check /D2 door32.sys --pstdio|unknown option "--pstdio"
$pack|pakk a b|unknown command "pakk"
$pack|pack words.txt|the output file is missing
$pack|unpack a b c|"c" is one word too many
$pack|--fast pack a b|unknown option "--fast"
$reg||a COMMAND is missing
$reg|frobnicate|unknown command "frobnicate"
$reg|list --everything|unknown argument "--everything"
$reg|top 0|"0" is neither --html nor a number of players from 1 to 1600
$reg|top 1601|"1601" is neither
$reg|show|NAME is missing
$reg|show a b|"b" is one word too many
$reg|rename a|OLD NEW is missing
$reg|set a --scores 3|unknown argument "--scores"
$reg|set a --score|--score needs a number
$reg|set a|--score N or --games N is missing
$reg|prune --days 3|unknown argument "--days"
$reg|prune|--unseen-days N is missing
$reg|season now|"now" is one word too many
$reg|export --xml|unknown argument "--xml"
$reg|import|FILE.csv is missing
$reg|-f|-f needs a FILE
LIST

[ $failures -eq 0 ] && echo PASS
exit $((failures > 0))
