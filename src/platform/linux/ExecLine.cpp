/*
 * Converts between an Exec command line and its argument vector. ExecLine::split runs a Splitter,
 * a single pass over the text in which at_ marks the next unread character and current_ gathers
 * the argument being built; quoted() and percent() consume their own characters and report a
 * refusal, which ends the pass with no arguments. ExecLine::join goes the other way and uses the
 * same character tests, so the two must change together.
 */
#include "platform/linux/ExecLine.hpp"

namespace quillmar {

namespace {

// Characters that must be quoted to stand for themselves. The space separates arguments and '"'
// starts a quote, so both are handled before this test.
bool isReserved(char c) {
    static constexpr std::string_view reserved = "\t\n'\\><~|&;$*?#()`";
    return reserved.find(c) != std::string_view::npos;
}

bool isFieldCode(char c) {
    // The current codes and the deprecated ones, which are removed the same way.
    static constexpr std::string_view codes = "fFuUdDnNickvm";
    return codes.find(c) != std::string_view::npos;
}

// The characters a backslash may precede inside double quotes. join() escapes this same set, so
// quoted() accepts the escapes it writes.
bool isQuotedEscape(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// Good for one run(), since the result takes the arguments out of it. The text is only viewed and
// must outlive the splitter.
class Splitter {
public:
    explicit Splitter(std::string_view text) : text_(text) {}

    ExecLine run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ') {
                // Runs of spaces add nothing, because finishArgument() drops an empty unquoted
                // argument.
                finishArgument();
                ++at_;
            } else if (c == '"') {
                // A quote must open an argument: a"b" is refused, where a shell would join the
                // parts into ab.
                if (inArgument_)
                    return refused(ExecRefusal::quoteInsideArgument);
                if (const auto refusal = quoted(); refusal != ExecRefusal::none)
                    return refused(refusal);
            } else if (c == '%') {
                if (const auto refusal = percent(); refusal != ExecRefusal::none)
                    return refused(refusal);
            } else if (isReserved(c)) {
                return refused(ExecRefusal::reservedCharacter);
            } else {
                current_.push_back(c);
                inArgument_ = true;
                ++at_;
            }
        }
        finishArgument();
        // Checked after field codes are gone, so a line of just %f has no program. A quoted empty
        // first argument is refused too.
        if (arguments_.empty() || arguments_.front().empty())
            return refused(ExecRefusal::emptyProgram);
        // Only the first argument is tested; "app --size=2" passes.
        if (arguments_.front().find('=') != std::string::npos)
            return refused(ExecRefusal::equalsInProgram);
        return ExecLine{std::move(arguments_), ExecRefusal::none};
    }

private:
    // An argument in double quotes, from its opening quote; it must end at a space or the end.
    ExecRefusal quoted() {
        ++at_;
        for (;;) {
            if (at_ >= text_.size())
                return ExecRefusal::unbalancedQuote;
            const char c = text_[at_];
            if (c == '"')
                break;
            if (c == '\\') {
                // A backslash as the very last character is reported as a bad escape, not as an
                // open quote.
                if (at_ + 1 >= text_.size() || !isQuotedEscape(text_[at_ + 1]))
                    return ExecRefusal::badEscape;
                current_.push_back(text_[at_ + 1]);
                at_ += 2;
            } else if (c == '`' || c == '$') {
                // Must be escaped even inside quotes.
                return ExecRefusal::reservedCharacter;
            } else if (c == '%') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '%') {
                    current_.push_back('%');
                    at_ += 2;
                } else {
                    // Inside quotes %f gives fieldCodeInQuotes; a '%' before any other character,
                    // or at the end of the text, gives unknownFieldCode.
                    return at_ + 1 < text_.size() && isFieldCode(text_[at_ + 1])
                               ? ExecRefusal::fieldCodeInQuotes
                               : ExecRefusal::unknownFieldCode;
                }
            } else {
                current_.push_back(c);
                ++at_;
            }
        }
        ++at_;
        // The closing quote must end the argument, so "a"b is refused. A following space is left
        // for run(), which then finds nothing pending.
        if (at_ < text_.size() && text_[at_] != ' ')
            return ExecRefusal::quoteInsideArgument;
        // A quoted argument stays even when empty.
        arguments_.push_back(std::move(current_));
        // A moved-from string has an unspecified value, so it is cleared before the next argument
        // uses it.
        current_.clear();
        return ExecRefusal::none;
    }

    // '%' outside quotes: a literal '%' or a field code, which expands to nothing here.
    ExecRefusal percent() {
        if (at_ + 1 >= text_.size())
            return ExecRefusal::unknownFieldCode;
        const char code = text_[at_ + 1];
        if (code == '%') {
            current_.push_back('%');
            inArgument_ = true;
        } else if (isFieldCode(code)) {
            // current_ stays as it was, yet an argument has begun: %f"x" is refused like any quote
            // inside an argument.
            inArgument_ = true;
        } else {
            return ExecRefusal::unknownFieldCode;
        }
        at_ += 2;
        return ExecRefusal::none;
    }

    // An unquoted argument made only of field codes disappears with them; "--file=%f" keeps "--file=".
    void finishArgument() {
        if (!current_.empty())
            arguments_.push_back(std::move(current_));
        current_.clear();
        inArgument_ = false;
    }

    static ExecLine refused(ExecRefusal refusal) { return ExecLine{{}, refusal}; }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<std::string> arguments_;
    std::string current_;
    bool inArgument_ = false;
};

// Whether an argument must be quoted to stand for itself.
bool needsQuotes(std::string_view argument) {
    if (argument.empty())
        return true;
    for (const char c : argument)
        if (c == ' ' || c == '"' || isReserved(c))
            return true;
    return false;
}

} // namespace

std::string ExecLine::join(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // An empty first argument is written as two quotes, so the line is empty here only before
        // the first argument.
        if (!line.empty())
            line.push_back(' ');
        const bool quote = needsQuotes(argument);
        if (quote)
            line.push_back('"');
        // The argument a$b is written as "a\$b" with the quotes, and 50% as 50%% without them.
        for (const char c : argument) {
            if (c == '%')
                line.push_back('%');
            else if (quote && isQuotedEscape(c))
                line.push_back('\\');
            line.push_back(c);
        }
        if (quote)
            line.push_back('"');
    }
    return line;
}

ExecLine ExecLine::split(std::string_view value) {
    return Splitter(value).run();
}

std::string_view describe(ExecRefusal refusal) {
    // With no default case a compiler can warn about an enumerator left out; the last return
    // covers values outside the enumeration.
    switch (refusal) {
    case ExecRefusal::none:
        return "accepted";
    case ExecRefusal::emptyProgram:
        return "the command line names no program";
    case ExecRefusal::equalsInProgram:
        return "the program name contains '='";
    case ExecRefusal::unbalancedQuote:
        return "a quote is not closed";
    case ExecRefusal::quoteInsideArgument:
        return "a quote does not enclose a whole argument";
    case ExecRefusal::reservedCharacter:
        return "a shell character is not quoted";
    case ExecRefusal::badEscape:
        return "a backslash inside quotes escapes nothing";
    case ExecRefusal::unknownFieldCode:
        return "an unknown field code";
    case ExecRefusal::fieldCodeInQuotes:
        return "a field code inside quotes";
    }
    return "refused";
}

} // namespace quillmar
