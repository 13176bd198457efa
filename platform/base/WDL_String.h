// Growable, always terminated text.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Wraps std::string behind a C-string interface. Both formatting calls hand their arguments to
// AppendV, which prints into a temporary buffer and appends the result.
class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* s) { Set(s); }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return int(mText.size()); }

  // maxLen > 0 copies at most that many characters.
  void Set(const char* s, int maxLen = 0)
  {
    mText.clear();
    Append(s, maxLen);
  }

  void Append(const char* s, int maxLen = 0)
  {
    if (!s) return;
    size_t n = std::strlen(s);
    if (maxLen > 0 && size_t(maxLen) < n) n = size_t(maxLen);
    mText.append(s, n);
  }

  void SetFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
  {
    mText.clear();
    va_list ap;
    va_start(ap, fmt);
    AppendV(maxLen, fmt, ap);
    va_end(ap);
  }

  void AppendFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
  {
    va_list ap;
    va_start(ap, fmt);
    AppendV(maxLen, fmt, ap);
    va_end(ap);
  }

  void SetLength(int n)
  {
    // Only ever shortens; a negative or longer n leaves the text alone.
    if (n >= 0 && size_t(n) < mText.size()) mText.resize(size_t(n));
  }

private:
  void AppendV(int maxLen, const char* fmt, va_list ap)
  {
    if (maxLen <= 0) maxLen = 4096;
    // One byte more than maxLen, for the terminator vsnprintf writes.
    std::string buf(size_t(maxLen) + 1, '\0');
    int n = std::vsnprintf(&buf[0], buf.size(), fmt, ap);
    if (n < 0) return;
    // vsnprintf returns the length the whole text would have had: with maxLen 8 and 20 characters
    // of output, n comes back from 20 to the 8 present.
    if (n > maxLen) n = maxLen;
    mText.append(buf.data(), size_t(n));
  }

  std::string mText;
};
