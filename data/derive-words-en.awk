# Derives the English word list from a Debian word list (wamerican or wbritish), one word
# a line, in the list's order: the words of 4 to 12 plain letters a-z (so no proper noun,
# which the list writes with a capital, and no possessive), without the inflected forms
# of another word of the list (plurals, -ed, -ing: "runs", "carried", "stopping") and
# without the words of the block list.
#   awk -f derive-words-en.awk words-en-blocked.txt /usr/share/dict/american-english
FNR == NR {
  if ($0 ~ /^#/ || $0 == "") next
  if ($0 ~ /^\*.*\*$/) inside[substr($0, 2, length($0) - 2)] = 1
  else if ($0 ~ /\*$/) stems[substr($0, 1, length($0) - 1)] = 1
  else blocked[$0] = 1
  next
}
{
  if ($0 ~ /^[a-z]+$/) known[$0] = 1
  if ($0 ~ /^[a-z]+$/ && length($0) >= 4 && length($0) <= 12) order[++n] = $0
}
function has(w) { return w in known }
# The stem of -ed or -ing, three letters or more, is a word, or the word without its
# final e, or doubles its last consonant (stopped, running); "need" and "king" stay.
function stem_known(s) {
  if (length(s) < 3) return 0
  return has(s) || has(s "e") || (substr(s, length(s)) == substr(s, length(s) - 1, 1) && has(substr(s, 1, length(s) - 1)))
}
function inflected(w,   s) {
  if (w ~ /ies$/ && has(substr(w, 1, length(w) - 3) "y")) return 1
  if (w ~ /es$/ && has(substr(w, 1, length(w) - 2))) return 1
  if (w ~ /s$/ && has(substr(w, 1, length(w) - 1))) return 1
  if (w ~ /ied$/ && has(substr(w, 1, length(w) - 3) "y")) return 1
  if (w ~ /ed$/ && stem_known(substr(w, 1, length(w) - 2))) return 1
  if (w ~ /ing$/ && stem_known(substr(w, 1, length(w) - 3))) return 1
  return 0
}
function is_blocked(w,   i, part) {
  if (w in blocked) return 1
  for (part in inside) if (index(w, part) > 0) return 1
  for (i = 3; i <= length(w); i++) if (substr(w, 1, i) in stems) return 1
  return 0
}
END { for (i = 1; i <= n; i++) if (!inflected(order[i]) && !is_blocked(order[i])) print order[i] }
