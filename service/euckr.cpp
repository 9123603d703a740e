/*
 * Converts text between UTF-8 and CP949 with iconv, writing '?' where a character cannot be
 * converted instead of failing. Both directions run the same loop; they differ in the encoding
 * names and in how many input bytes are skipped at a bad position.
 */
#include "service/euckr.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace pevo::service::euckr {

namespace {

// Length of the sequence to skip at an unconvertible position, so that one bad
// character gives one '?'.
using SkipLength = std::size_t (*)(const char *begin, std::size_t available);

// Counts the lead byte and the continuation bytes after it: F0 9F 98 80 gives 4 and so one '?'.
std::size_t utf8SequenceLength(const char *begin, std::size_t available)
{
    std::size_t length = 1;
    while (length < available && (static_cast<unsigned char>(begin[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::size_t singleByte(const char *, std::size_t)
{
    return 1;
}

std::string convert(std::string_view input, const char *from, const char *to, SkipLength skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);

    std::string output;
    output.reserve(input.size() + input.size() / 2);
    char buffer[4096];
    char *in = const_cast<char *>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char *out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, out);
        // A full buffer is no error: its bytes are already appended, and iconv has moved in and
        // inLeft past what it used.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or a truncated sequence at the end (EINVAL).
        const std::size_t length = skip(in, inLeft);
        output.push_back('?');
        in += length;
        inLeft -= length;
    }
    iconv_close(cd);
    return output;
}

} // namespace

std::string fromUtf8(std::string_view utf8)
{
    return convert(utf8, "UTF-8", "CP949", utf8SequenceLength);
}

std::string toUtf8(std::string_view cp949)
{
    return convert(cp949, "CP949", "UTF-8", singleByte);
}

} // namespace pevo::service::euckr
