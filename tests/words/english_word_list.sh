#!/usr/bin/env bash
# The English word list: the derivation keeps plain a-z words of 4 to 12 letters and
# drops proper nouns, possessives, inflected forms of a listed word and blocked words,
# shown on a small dictionary; the list the build made holds at least 5,000 words, every
# one of that form and none of them blocked.
#   english_word_list.sh AWK DATA_FOLDER BUILT_LIST
set -uo pipefail
awk=$1
data=$2
built=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf '%s\n' cat cats Alice "cat's" bake baked bakes baking stop stopped stopping carry carried carries \
  king need tree boxes box run running ice xyzzyplugh abcdefghijklm café bitchy bastard >"$dir/dict"
"$awk" -f "$data/derive-words-en.awk" "$data/words-en-blocked.txt" "$dir/dict" >"$dir/kept" ||
  fail "the derivation exited $?"
expected=$(printf '%s\n' bake stop carry king need tree xyzzyplugh)
[ "$(cat "$dir/kept")" = "$expected" ] || fail "kept: $(tr '\n' ' ' <"$dir/kept")"

count=$(wc -l <"$built")
[ "$count" -ge 5000 ] || fail "$built holds $count words, fewer than 5,000"
bad=$(grep -cvxE '[a-z]{4,12}' "$built")
[ "$bad" -eq 0 ] || fail "$bad words of $built are not 4 to 12 of a-z: $(grep -vxE '[a-z]{4,12}' "$built" | head -3)"
[ "$(sort "$built" | uniq -d | wc -l)" -eq 0 ] || fail "$built holds a word twice"
grep -v '^#' "$data/words-en-blocked.txt" | grep -v '\*' | grep -v '^$' >"$dir/blocked"
found=$(grep -cxFf "$dir/blocked" "$built")
[ "$found" -eq 0 ] || fail "$found blocked words in $built: $(grep -xFf "$dir/blocked" "$built" | head -3)"

[ $failures -eq 0 ] && echo "english_word_list: all checks passed"
exit $((failures > 0))
