#!/usr/bin/env bash
# zorbeln-pack as a sysop runs it: pack leaves out the words the game cannot use and
# counts them and writes the word table beside the list, index writes the same table of a
# list again, unpack --utf8 gives the kept words back as UTF-8 lines, unpack and index
# refuse a file that is not a whole packed list, --help exits 0; pack --catalogue takes
# the guess letters of a text catalogue.
set -uo pipefail
pack=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'kissa\nmaño\nπii\nhyvä sana\nx\nPÄÄRYNÄ\r\nöljy\n' >words.txt
"$pack" pack words.txt list.dat >out.txt 2>err.txt || fail "pack exited $?: $(cat err.txt)"
for expected in 'words.txt:2: "maño" can never be completed: no guess reveals "ñ": left out' \
                'words.txt:3: "πii" can never be completed: no guess reveals "π": left out' \
                'words.txt:4: "hyvä sana" can never be completed: no guess reveals a space: left out' \
                'words.txt:5: "x" is shorter than 2 characters: left out' \
                'words.txt: 4 words left out: 1 outside 2-40 characters, 3 that can never be completed'; do
  grep -qxF "$expected" err.txt || fail "no line '$expected' in: $(cat err.txt)"
done
[ "$(tail -n 1 err.txt)" = 'words.txt: 4 words left out: 1 outside 2-40 characters, 3 that can never be completed' ] ||
  fail "the count is not the last line: $(cat err.txt)"
grep -q '3 words' out.txt || fail "pack did not report 3 words: $(cat out.txt)"
grep -qxF 'list.idx: word table of 3 lines (3 of 2-40 characters), 1 point' out.txt ||
  fail "pack did not report its table: $(cat out.txt)"
cp list.idx packed.idx
rm list.idx
"$pack" index list.dat >out.txt 2>err.txt || fail "index exited $?: $(cat err.txt)"
cmp -s list.idx packed.idx || fail "index wrote another table than pack"

"$pack" unpack --utf8 list.dat back.txt >/dev/null 2>err.txt || fail "unpack --utf8 exited $?: $(cat err.txt)"
[ "$(od -An -c back.txt)" = "$(printf 'kissa\nPÄÄRYNÄ\nöljy\n' | od -An -c)" ] ||
  fail "unpack --utf8 wrote: $(od -An -c back.txt)"
"$pack" unpack list.dat dos.txt >/dev/null 2>err.txt || fail "unpack exited $?: $(cat err.txt)"
[ "$(od -An -tx1 dos.txt)" = "$(printf 'kissa\r\nP\x8e\x8eRYN\x8e\r\n\x94ljy\r\n' | od -An -tx1)" ] ||
  fail "unpack wrote: $(od -An -tx1 dos.txt)"
# Into a pipe (/dev/stdout into a pager): the text alone, nothing replaced.
"$pack" unpack --utf8 list.dat /dev/stdout 2>err.txt | cat >piped.txt
cmp -s piped.txt back.txt || fail "unpack --utf8 into a pipe wrote: $(od -An -c piped.txt) $(cat err.txt)"

# --catalogue: the guesses are that catalogue's letters, so German keeps "müll" and
# "käse" and leaves out "öl"; a catalogue whose letters cannot be taken writes nothing.
cat >de.po <<'PO'
msgctxt "letters"
msgid "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÅÖ"
msgstr "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÜ"

msgctxt "lower-case letters"
msgid "abcdefghijklmnopqrstuvwxyzäåö"
msgstr "abcdefghijklmnopqrstuvwxyzäü"
PO
printf 'müll\nkäse\nöl\n' >de.txt
"$pack" pack --catalogue de.po de.txt de.dat >out.txt 2>err.txt || fail "pack --catalogue exited $?: $(cat err.txt)"
grep -qxF 'de.txt:3: "öl" can never be completed: no guess reveals "ö": left out' err.txt ||
  fail "pack --catalogue kept öl: $(cat err.txt)"
"$pack" unpack --utf8 de.dat de-back.txt >/dev/null 2>&1
[ "$(cat de-back.txt)" = "$(printf 'müll\nkäse')" ] || fail "pack --catalogue kept: $(cat de-back.txt)"
"$pack" pack de.txt fi.dat >/dev/null 2>err.txt
grep -qF '"müll" can never be completed: no guess reveals "ü"' err.txt || fail "Finnish kept müll: $(cat err.txt)"
sed 's/äü"$/ä"/' de.po >unpaired.po
"$pack" pack --catalogue unpaired.po de.txt unpaired.dat >/dev/null 2>err.txt
code=$?
[ $code -eq 1 ] && grep -qF 'unpaired.po: msgctxt "lower-case letters": the small letters do not pair' err.txt ||
  fail "pack with unpaired letters exited $code: $(cat err.txt)"
[ -e unpaired.dat ] && fail "pack with unpaired letters wrote a list"
"$pack" pack --catalogue missing.po de.txt missing.dat >/dev/null 2>err.txt
[ $? -eq 1 ] && grep -qF 'missing.po: cannot read' err.txt || fail "pack with a missing catalogue: $(cat err.txt)"
"$pack" unpack --catalogue de.po de.dat x.txt >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "unpack took --catalogue: $(cat err.txt)"

# A file that is not a packed list, whole or cut off, or the words file in the list's
# place: one line on stderr, exit 1, and the text it was to be expanded into left as it was
# (there the door's list itself, the two names swapped), never emptied or partial.
printf 'XRBN' | cat - <(tail -c +5 list.dat) >other.dat
head -c 20 list.dat >cut.dat
for bad in other.dat cut.dat words.txt; do
  if [ "$bad" != words.txt ]; then
    "$pack" index "$bad" >/dev/null 2>err.txt
    [ $? -eq 1 ] && [ -s err.txt ] || fail "index of $bad did not refuse it: $(cat err.txt)"
    [ -e "${bad%.dat}.idx" ] && fail "index of $bad wrote a table"
  fi
  cp list.dat kept.dat
  "$pack" unpack "$bad" kept.dat >/dev/null 2>err.txt
  code=$?
  [ $code -eq 1 ] || fail "unpack of $bad exited $code"
  [ "$(cat err.txt)" = "zorbeln-pack: $bad: Unrecognized file format." ] || fail "unpack of $bad said: $(cat err.txt)"
  cmp -s kept.dat list.dat || fail "unpack of $bad left $(wc -c <kept.dat) bytes of the file it was to write"
done
# The list named as its own text: the text replaces it whole, read before anything is written.
cp list.dat self.dat
"$pack" unpack self.dat self.dat >/dev/null 2>err.txt || fail "unpack of a list into itself exited $?: $(cat err.txt)"
cmp -s self.dat dos.txt || fail "unpack of a list into itself left: $(od -An -c self.dat | head -2)"

"$pack" --help >help.txt 2>err.txt
code=$?
[ $code -eq 0 ] || fail "--help exited $code"
grep -q 'zorbeln-pack unpack \[--utf8\]' help.txt || fail "--help printed: $(cat help.txt) $(cat err.txt)"
[ -s err.txt ] && fail "--help wrote to stderr: $(cat err.txt)"
"$pack" >/dev/null 2>err.txt
code=$?
[ $code -eq 2 ] || fail "no arguments exited $code"
grep -q usage: err.txt || fail "no arguments printed no usage on stderr"

# Output that cannot be written fails in one line; past a file-size limit the list is not
# written, no temporary file stays and the exit is 101, as the door's for a full disk, with
# one line that names this program.
for args in "--help" "--version" "pack words.txt full.dat"; do
  # shellcheck disable=SC2086
  "$pack" $args >/dev/full 2>err.txt
  code=$?
  [ $code -ne 0 ] && [ "$(grep -c 'cannot write the output' err.txt)" -eq 1 ] &&
    tail -n 1 err.txt | grep -q '^zorbeln-pack: cannot write the output: No space left on device$' ||
    fail "$args into /dev/full exited $code: $(cat err.txt)"
done
awk 'BEGIN { for (i = 0; i < 3000; i++) { w = ""; for (n = i; n > 0 || w == ""; n = int(n / 26)) w = w sprintf("%c", 97 + n % 26); print w "sana" } }' >many.txt
(ulimit -f 4 && exec "$pack" pack many.txt limited.dat) >/dev/null 2>err.txt
code=$?
[ $code -eq 101 ] && [ "$(wc -l <err.txt)" -eq 1 ] && grep -q "^zorbeln-pack: " err.txt ||
  fail "pack past the size limit exited $code: $(cat err.txt)"
leftovers=$(ls limited.dat* 2>/dev/null)
[ -z "$leftovers" ] || fail "pack past the size limit left: $leftovers"

[ $failures -eq 0 ] && echo "zorbeln-pack: all checks passed"
exit $((failures > 0))
