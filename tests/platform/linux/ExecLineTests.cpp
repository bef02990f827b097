#include "platform/linux/DesktopEntry.hpp"
#include "platform/linux/ExecLine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

using Arguments = std::vector<std::string>;

// Each line is the key's text as written in a file: the file's escapes are undone first, as for a
// real entry, and only then is the command line split.
ExecLine fromFile(std::string_view written) {
    return ExecLine::split(unescapeValue(written));
}

TEST(ExecLine, SplitsByTheQuotingRulesAndDropsFieldCodes) {
    const struct {
        std::string_view written;
        Arguments arguments;
    } cases[] = {
        {"xterm", {"xterm"}},
        {"  editor   --new-window  ", {"editor", "--new-window"}},
        {"/opt/app/bin/app %U", {"/opt/app/bin/app"}},
        {"app %f %F %u %U %i %c %k -x", {"app", "-x"}},
        {"app %d %D %n %N %v %m", {"app"}}, // deprecated codes go too
        {"app --file=%f", {"app", "--file="}},
        {"app 100%%", {"app", "100%"}},
        {R"("/opt/My App/app" "two words")", {"/opt/My App/app", "two words"}},
        {R"(app "")", {"app", ""}},
        {R"(app "a;b|c&d>e<f~g*h?i#j(k)l'm")", {"app", "a;b|c&d>e<f~g*h?i#j(k)l'm"}},
        {R"(app "\\$HOME \\`id\\` \\"q\\"")", {"app", "$HOME `id` \"q\""}},
        // A backslash in an argument takes four in the file: two for the file, two for the quote.
        {R"(app "C:\\\\dir")", {"app", "C:\\dir"}},
        {R"(app "50%%")", {"app", "50%"}},
        {R"(app\sone)", {"app", "one"}}, // \s is a space before splitting
        {R"(app "tab\there")", {"app", "tab\there"}},
        {"env LANG=C app", {"env", "LANG=C", "app"}},
    };
    for (const auto& c : cases) {
        const ExecLine line = fromFile(c.written);
        EXPECT_EQ(line.refusal, ExecRefusal::none) << c.written;
        EXPECT_EQ(line.arguments, c.arguments) << c.written;
    }
}

// Nothing a shell would read differently is guessed at: the whole entry is refused.
TEST(ExecLine, RefusesWhatAShellWouldReadDifferently) {
    const struct {
        std::string_view written;
        ExecRefusal refusal;
    } cases[] = {
        {"", ExecRefusal::emptyProgram},
        {"   ", ExecRefusal::emptyProgram},
        {"%U", ExecRefusal::emptyProgram},
        {R"("" --flag)", ExecRefusal::emptyProgram},
        {"FOO=1 app", ExecRefusal::equalsInProgram},
        {R"(app "open)", ExecRefusal::unbalancedQuote},
        {R"(app "a\")", ExecRefusal::unbalancedQuote},
        {R"(app a"b")", ExecRefusal::quoteInsideArgument},
        {R"(app "a"b)", ExecRefusal::quoteInsideArgument},
        {"app; rm -rf ~", ExecRefusal::reservedCharacter},
        {"app | tee log", ExecRefusal::reservedCharacter},
        {"app > out", ExecRefusal::reservedCharacter},
        {"app $HOME", ExecRefusal::reservedCharacter},
        {"app `id`", ExecRefusal::reservedCharacter},
        {"app 'single'", ExecRefusal::reservedCharacter},
        {"app *.txt", ExecRefusal::reservedCharacter},
        {"app &", ExecRefusal::reservedCharacter},
        {"app (x)", ExecRefusal::reservedCharacter},
        {R"(app \\n)", ExecRefusal::reservedCharacter},  // a literal backslash outside quotes
        {R"(app\ttab)", ExecRefusal::reservedCharacter}, // a tab is no separator
        {R"(app "$HOME")", ExecRefusal::reservedCharacter},
        {R"(app "`id`")", ExecRefusal::reservedCharacter},
        {R"(app "\\n")", ExecRefusal::badEscape},
        {"app %z", ExecRefusal::unknownFieldCode},
        {"app 100%", ExecRefusal::unknownFieldCode},
        {R"(app "%f")", ExecRefusal::fieldCodeInQuotes},
        {R"(app "%q")", ExecRefusal::unknownFieldCode},
    };
    for (const auto& c : cases) {
        const ExecLine line = fromFile(c.written);
        EXPECT_EQ(line.refusal, c.refusal) << c.written;
        EXPECT_TRUE(line.arguments.empty()) << c.written;
    }
}

// What is written into an entry's file splits back into the same arguments, through the file's
// escapes and the command line's quoting alike.
TEST(ExecLine, JoinedArgumentsSplitBackFromTheFile) {
    const std::vector<Arguments> cases{
        {"/usr/bin/quillmar"},
        {"/opt/My Apps/quillmar"},
        {"/home/u/bin/it's \"$HOME\" `id` 100% \\back;slash"},
        {"/tmp/line\nbreak\tand tab", "", "--flag"},
        {"/opt/a*b?c#d(e)f|g&h<i>j~k"},
    };
    for (const Arguments& arguments : cases) {
        const std::string written = escapeValue(ExecLine::join(arguments));
        EXPECT_EQ(written.find('\n'), std::string::npos) << written; // one line in the file
        const ExecLine line = fromFile(written);
        EXPECT_EQ(line.refusal, ExecRefusal::none) << written;
        EXPECT_EQ(line.arguments, arguments) << written;
    }
    EXPECT_EQ(ExecLine::join({"/usr/bin/quillmar", "-x"}), "/usr/bin/quillmar -x"); // quotes only when needed
}

} // namespace
} // namespace quillmar
