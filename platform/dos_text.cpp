// DOS text lines over a byte buffer.
#include "platform/dos_text.hpp"

namespace zb {

DosTextReader::DosTextReader(std::string_view text, LineEnds ends) : text_(text), ends_(ends) {
  // Ctrl-Z ends the file: nothing after it is ever read.
  if (const auto eof = text_.find('\x1A'); eof != std::string_view::npos) text_ = text_.substr(0, eof);
}

bool DosTextReader::AtEnd() const { return pos_ >= text_.size(); }

std::string DosTextReader::ReadLine(std::size_t max) {
  std::string line;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c == '\r') {
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      break;
    }
    if (c == '\n' && ends_ == LineEnds::kDosOrLf) break;
    if (line.size() < max) line.push_back(c);
  }
  return line;
}

}  // namespace zb
