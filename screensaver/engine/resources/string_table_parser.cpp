/*
 * Parses string-table text in one forward pass, without going back. After the header check, a loop
 * skips white space and comments, reads a name, an equals sign and a quoted value, and hands the
 * pair to the callback. Entries before a malformed one have therefore been delivered by the time
 * the error is returned.
 */
#include "screensaver/engine/resources/string_table_parser.h"

#include <cctype>
#include <cstring>

namespace {

const char Header[] = "[QTMSTRINGTABLE]";
constexpr size_t HeaderLength = sizeof Header - 1;

bool isSpace(char ch)
{
    // The cast matters: isspace is undefined for negative values, which a signed char holds for
    // bytes above 127.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

class Cursor {
public:
    Cursor(const char* begin, const char* end) : at_(begin), end_(end) {}

    // Neither peek nor take checks the end, so callers test atEnd first.
    bool atEnd() const { return at_ >= end_; }
    char peek() const { return *at_; }
    char take() { return *at_++; }
    void skipSpace()
    {
        while (!atEnd() && isSpace(*at_))
            ++at_;
    }

private:
    const char* at_;
    const char* end_;
};

// Reads the value after its opening quote, up to the closing quote or the end.
std::string readValue(Cursor& in)
{
    std::string value;
    // Characters at the end of value that were written as white space, and
    // so fold into the space that stands for a following line break.
    size_t trailingSpace = 0;
    auto append = [&](char ch, bool writtenAsSpace) {
        // Characters past the limit are dropped while reading goes on to the closing quote, so the
        // next entry still starts in the right place. The space count stays as it was, because it
        // may cover only characters actually stored.
        if (value.size() >= StringTableValueLimit)
            return;
        value.push_back(ch);
        trailingSpace = writtenAsSpace ? trailingSpace + 1 : 0;
    };
    while (!in.atEnd()) {
        const char ch = in.take();
        if (ch == '"')
            break;
        if (ch == '\\') {
            if (in.atEnd())
                break;
            const char escaped = in.take();
            // An escaped character is stored as itself, apart from n, so \" puts a quote in the
            // value. It never counts as trailing space and survives a following line break.
            append(escaped == 'n' ? '\n' : escaped, false);
        } else if (ch == '\n' || ch == '\r') {
            // A line break and the white space around it become one space. With "one", two blanks,
            // a break, indentation and "two", the value shrinks from 5 characters to 3, gains a
            // space and ends as "one two".
            value.resize(value.size() - trailingSpace);
            trailingSpace = 0;
            in.skipSpace();
            append(' ', false);
        } else {
            append(ch, isSpace(ch));
        }
    }
    return value;
}

} // namespace

StringTableParse parseStringTable(const char* text, size_t size,
                                  const std::function<void(const std::string&, const std::string&)>& entry)
{
    if (!text)
        size = 0;
    if (const void* zero = size ? std::memchr(text, '\0', size) : nullptr)
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
    if (size < HeaderLength || std::memcmp(text, Header, HeaderLength) != 0)
        return StringTableParse::WrongHeader;
    // One character after the header (normally the line break) is not examined.
    if (size <= HeaderLength + 1)
        return StringTableParse::Complete;

    Cursor in(text + HeaderLength + 1, text + size);
    for (;;) {
        in.skipSpace();
        if (in.atEnd())
            return StringTableParse::Complete;
        // Only white space is skipped between entries, so a comment may also follow a value on the
        // same line.
        if (in.peek() == ';') {
            while (!in.atEnd() && in.take() != '\n') {
            }
            continue;
        }

        std::string name;
        while (!in.atEnd() && !isSpace(in.peek()) && in.peek() != '=') {
            const char ch = in.take();
            if (name.size() < StringTableNameLimit)
                name.push_back(ch);
        }
        in.skipSpace();
        // A last name with nothing after it is dropped without an error.
        if (in.atEnd())
            return StringTableParse::Complete;
        if (in.take() != '=')
            return StringTableParse::MalformedEntry;
        in.skipSpace();
        if (in.atEnd() || in.take() != '"')
            return StringTableParse::MalformedEntry;
        const std::string value = readValue(in);
        entry(name, value);
    }
}
