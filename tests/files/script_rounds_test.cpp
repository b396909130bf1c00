// Damaged program texts and scenario files, opened as the script and scenario components open them. The engine may
// refuse a program or fail in it, but only with a script error, and a program that runs on is ended by its host's
// poll within the steps the host allows; a scenario or variable list keeps no more entries than it has lines.
#include "tests/files/mutation.h"

#include "components/scripts/JovScript/vbs_file.h"
#include "components/scripts/common/scenario_steps.h"
#include "platform/files/text_files.h"
#include "platform/script/engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace files {
namespace {

namespace scripts = jov::scripts;
using jov::scripts::DecodeVbs;
using jov::scripts::EncodeVbs;

// A bench program as users write it: procedures that call each other, recursion, arrays, text and error handling.
constexpr std::string_view kBenchProgram = R"(Option Explicit
Dim readings(), count, total
Const kSteps = 12

Function Factorial(n)
    If n <= 1 Then
        Factorial = 1
    Else
        Factorial = n * Factorial(n - 1)
    End If
End Function

Sub StepSupply(volts)
    count = count + 1
    ReDim Preserve readings(count)
    readings(count) = volts * 0.5 + Factorial(count Mod 6)
    total = total + readings(count)
End Sub

Sub Main()
    Dim i, text
    count = 0
    total = 0
    For i = 1 To kSteps Step 1
        StepSupply i * 2.5
    Next
    Do While count < 20
        StepSupply count
    Loop
    text = ""
    For Each i In readings
        text = text & CStr(i) & ";"
    Next
    Select Case Len(text)
        Case 0
            total = -1
        Case Else
            total = total / count
    End Select
End Sub

Function Describe(value)
    On Error Resume Next
    Describe = UCase(Left("reading: " & value, 40)) & Mid("0123456789", 3, 4)
    Err.Raise 11
    If Err.Number <> 0 Then Describe = Describe & " / " & Err.Description
End Function
)";

// In Spin the text doubles from 1 character and stops growing at 4096, after 12 turns, while the
// loop goes on to 1000. Damage to the counter or to the limit easily makes a loop that does not
// end or a text that keeps growing, which is what the poll and the memory budget in RunProgram are
// for.
constexpr std::string_view kLoopProgram = R"(Dim a
Sub Spin()
    Dim n, s
    n = 0
    s = "x"
    While n < 1000
        n = n + 1
        If Len(s) < 4096 Then s = s & s
    Wend
    a = Array(1, 2, 3, n, s)
End Sub

Function Twice(x)
    Twice = x + x
End Function
)";

// Engine polls a run may take; each one comes every few thousand steps.
constexpr int kMostPolls = 100;

// Adds the program and runs each of its first procedures, without arguments as the script component's buttons do, and
// with one.
std::optional<std::string> RunProgram(const QString& text) {
    // The engine is new for each program, so nothing defined by an earlier case can be found by
    // this one.
    tv::script::Engine engine;
    // Both are held by reference in the poll below and set back before each run.
    int polls = 0;
    bool interrupted = false;
    // 64u << 20 is 67108864. The budget is set before any code is added, so it also covers what
    // AddCode does.
    engine.SetMemoryBudget(64u << 20);
    // The factory answers each name with a null pointer, so a program gets no outside object from
    // it, whatever name the damage leaves.
    engine.SetObjectFactory([](const QString&) { return std::shared_ptr<tv::script::Object>(); });
    // The first 100 polls pass and the 101st interrupts the engine. The flag keeps later polls of
    // the same run from interrupting again.
    engine.SetPoll([&] {
        if (++polls > kMostPolls && !interrupted) {
            interrupted = true;
            engine.Interrupt();
        }
    });
    // A bare carriage return ends a line too.
    const int lines = static_cast<int>(text.count(u'\n') + text.count(u'\r')) + 1;
    // Runs one step and judges how it ended. A script error with a number and a line inside the
    // text is a proper end, so it gives nullopt just as success does; the caller must ask the
    // engine itself if it needs to tell them apart.
    const auto call = [&](const std::function<void()>& what) -> std::optional<std::string> {
        try {
            what();
        } catch (const tv::script::ScriptError& e) {
            // One of the two numbers is enough; an error with both at zero would tell the user
            // nothing.
            if (e.number == 0 && e.hresult == 0) return std::string("failed with error 0");
            if (e.line < 0 || e.line > lines) return "an error on line " + std::to_string(e.line);
        } catch (...) {
            return std::string("threw what is no script error");
        }
        // Two polls of grace follow the interrupt: it comes at poll 101, poll 102 is still
        // accepted, and 103 is reported. The check stands after the catch, so it also covers runs
        // that ended in a script error.
        if (polls > kMostPolls + 2) return "ran on for " + std::to_string(polls) + " polls after its interrupt";
        return std::nullopt;
    };
    if (auto wrong = call([&] { engine.AddCode(text); })) return wrong;
    // A program that AddCode refused has passed `call` already. The engine's own error shows that
    // case, and there is nothing to run.
    if (engine.Error().number != 0) return std::nullopt;
    const std::vector<QString> names = engine.ProcedureNames();
    // Four at most, which is enough for all four procedures of the bench program and bounds the
    // time a case can take.
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        // The list is taken by value so that it can be moved into Run. Many procedures get a wrong
        // number of arguments this way, for example Main with 7; a script error is an accepted
        // answer to that.
        for (std::vector<tv::script::Value> args : {std::vector<tv::script::Value>{}, {tv::script::Value::Long(7)}}) {
            // Without this reset the second run would start with the polls of the first, and a
            // flag left set would keep an endless run from being interrupted at all.
            polls = 0;
            interrupted = false;
            if (auto wrong = call([&] { engine.Run(names[i], std::move(args)); }))
                return "in " + names[i].toStdString() + ": " + *wrong;
        }
    }
    return std::nullopt;
}

// Makes an owned copy with the length given, for samples built from the constant texts.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Each test gets its own temporary directory. If it cannot be made, the assertion in SetUp keeps
// the test's body from running.
class ScriptRounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // True only when the whole text was taken. The file object ends with the method, which closes
    // it and writes out its buffer, so a caller may open the path at once.
    bool Write(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QTemporaryDir dir;
};

// Runs the undamaged programs to their end. The rounds accept script errors, so a sample that
// always failed would go unnoticed there.
TEST_F(ScriptRounds, TheSamplesRunWhole) {
    for (const auto& [program, main] : {std::pair{kBenchProgram, "Main"}, std::pair{kLoopProgram, "Spin"}}) {
        tv::script::Engine engine;
        try {
            engine.AddCode(QString::fromUtf8(Bytes(program)));
            engine.Run(QString::fromLatin1(main));
            // Only the bench program defines Factorial. Its recursion gives 5 * 4 * 3 * 2 * 1 =
            // 120, a result that can be checked without reading the program's variables.
            if (engine.HasProcedure(QStringLiteral("Factorial"))) {
                EXPECT_EQ(engine.Run(QStringLiteral("Factorial"), {tv::script::Value::Long(5)}).ToLong(), 120);
            }
        } catch (const tv::script::ScriptError& e) {
            // This failure does not stop the test, so the second program still runs after the
            // first one failed.
            ADD_FAILURE() << e.number << " " << e.description.toStdString() << " on line " << e.line;
        }
    }
}

TEST_F(ScriptRounds, DamagedPrograms) {
    const std::vector<Sample> samples{{"bench program", Bytes(kBenchProgram)}, {"loops", Bytes(kLoopProgram)}};
    ExpectNoFailures(RunRound("program", samples, [](const Sample&, const QByteArray& bytes, std::mt19937_64&) {
        // Damage may break the UTF-8. The conversion then puts replacement characters in place of
        // the bad bytes, so the engine still gets a text to parse.
        return RunProgram(QString::fromUtf8(bytes));
    }));
}

// A length-prefixed UTF-16 text: its tag and length are the numbers, the whole text one piece.
Layout VbsLayout(const QByteArray& bytes) {
    Layout layout;
    // Two-byte numbers at offsets 0, 2, 4, 6 and 8 when the file has 12 bytes or more. A file of 6
    // bytes gives offsets 0 and 2, and one under 4 bytes gives none.
    for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), 12); at += 2)
        layout.numbers.push_back({at, 2});
    layout.pieces.push_back({0, static_cast<std::size_t>(bytes.size())});
    return layout;
}

TEST_F(ScriptRounds, DamagedProgramFiles) {
    // One long and one very short program; in the short one the prefix is a much larger share of
    // the bytes that can be damaged.
    const std::vector<Sample> samples{
        {"bench program file", EncodeVbs(QString::fromUtf8(Bytes(kBenchProgram))), VbsLayout},
        {"short file", EncodeVbs(QStringLiteral("Sub A()\r\nEnd Sub\r\n")), VbsLayout}};
    ExpectNoFailures(
        RunRound("program file", samples,
                 [](const Sample&, const QByteArray& bytes, std::mt19937_64&) -> std::optional<std::string> {
                     // A file the decoder refuses is a good outcome. One it takes goes on to the
                     // engine like a plain program text.
                     const std::optional<QString> text = DecodeVbs(bytes);
                     if (!text) return std::nullopt;
                     // Catches a damaged length that made the decoder read past its input. UTF-16
                     // spends two bytes on a character, so a sound result stays well under this
                     // bound.
                     if (text->size() > bytes.size()) return "more characters than the file has bytes";
                     return RunProgram(*text);
                 }));
}

// The scenario editor's steps: neighbours, the run's own members, numbers and texts as arguments.
std::vector<scripts::ScenarioStep> ScenarioSamples() {
    std::vector<scripts::ScenarioStep> steps;
    // The texts come in as UTF-8 because captions and comments hold Cyrillic, which a Latin-1
    // conversion would garble.
    const auto add = [&](const char* caption, const char* kind, const char* member, const char* types,
                         const char* params, const char* comment) {
        scripts::ScenarioStep s;
        s.caption = QString::fromUtf8(caption);
        s.kind = QString::fromUtf8(kind);
        s.member = QString::fromUtf8(member);
        s.argTypes = QString::fromUtf8(types);
        s.params = QString::fromUtf8(params);
        s.comment = QString::fromUtf8(comment);
        steps.push_back(s);
    };
    // Types and values are two lists matched by position, here two of each. The later steps add an
    // expression on a variable, a text among numbers, and a step with no values.
    add("Источник питания", "method", "SetVoltage", "float,long", "12.5,2", "шаг 1");
    add("This", "method", "Wait", "long", "1000", "");
    add("Мультиметр", "property", "Range", "double", "&v_1*2", "диапазон");
    add("Отчёт", "method", "Execute", "BSTR,VARIANT_BOOL,short", "день,-1,3", "");
    add("This", "method", "Break", "void", "", "конец");
    return steps;
}

TEST_F(ScriptRounds, DamagedScenarioFiles) {
    const std::vector<scripts::ScenarioStep> steps = ScenarioSamples();
    const QString file = scripts::FormatScenarioFile(steps);
    // The same steps are encoded twice, with a byte order mark and CRLF and without a mark and
    // with LF, so that damage meets both ways of reading.
    const std::vector<Sample> samples{
        {"scenario file", tv::EncodeText(file, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf)},
        {"scenario file without a mark", tv::EncodeText(file, tv::TextEncoding::Utf8, tv::LineEnds::Lf)}};
    const QString path = Path("case.scn");

    ExpectNoFailures(RunRound(
        "scenario file", samples,
        [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) -> std::optional<std::string> {
            if (!Write(path, bytes)) return "the case could not be written";
            const std::optional<QString> text = tv::ReadTextFileUtf8(path);
            if (!text) return "a written file was not read";
            const scripts::ScenarioFileSteps read = scripts::ParseScenarioFile(*text);
            // A text of n line feeds has n + 1 lines; one with no line feed may therefore give one
            // step at most.
            if (read.steps.size() > static_cast<std::size_t>(text->count(u'\n')) + 1) return "more steps than lines";
            for (const scripts::ScenarioStep& s : read.steps) {
                // The types come from a damaged file, so the count is checked before it is used. A
                // list of n characters cut at its commas has n + 1 parts at most: "," is one
                // character and two parts.
                const int count = scripts::ArgumentCount(s.argTypes);
                if (count < 0 || count > s.argTypes.size() + 1) return "an argument count of " + std::to_string(count);
                // The size must follow the types alone, even when the damage left fewer or more
                // values than types.
                if (scripts::ConvertArguments(s.argTypes, s.params, count).size() != static_cast<std::size_t>(count))
                    return std::string("another number of arguments than the types name");
            }
            // What was taken is saved and read again as the editor does it.
            const scripts::ScenarioFileSteps again =
                scripts::ParseScenarioFile(scripts::FormatScenarioFile(read.steps));
            // The first reading may be marked malformed, since its file is damaged. The second may
            // not, because its text was written by FormatScenarioFile from steps already taken.
            if (again.malformed || again.steps.size() != read.steps.size()) return "the steps taken do not read back";
            // The counts are equal by now, so one index serves both lists. Values and comments are
            // compared, as these can hold separators the format must carry through.
            for (std::size_t i = 0; i < read.steps.size(); ++i)
                if (again.steps[i].params != read.steps[i].params || again.steps[i].comment != read.steps[i].comment)
                    return "step " + std::to_string(i) + " reads back otherwise";
            // The project's own copy of the steps.
            if (scripts::ParseScriptText(scripts::FormatScriptText(read.steps)).size() != read.steps.size())
                return std::string("the project's script text loses steps");
            return std::nullopt;
        }));
}

TEST_F(ScriptRounds, DamagedVariableAndIgnoreLists) {
    // v_1 is the beginning of v_10, one name is Cyrillic and the last value is empty: cases where
    // a search by name or a split at the tab can go wrong.
    const QString variables = QStringLiteral("v_1\t12.5\nv_10\tдесять\nимя\tстенд 3\nпусто\t\n");
    // Three entries, each between its own marks, then a line with a lone space that must not
    // become an entry.
    const QString ignore = QStringLiteral(
        "<begin>1\tJOV.Wave.1\tROOT\t<end>\n<begin>1\tJOV.Report.1\tx\t<end>\n"
        "<begin>0\tJOV.Script.1\ty\t<end>\n ");
    const std::vector<Sample> samples{
        {"variable list", tv::EncodeText(variables, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf)},
        {"ignore list", tv::EncodeText(ignore, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf)}};
    const QString path = Path("case.txt");

    ExpectNoFailures(
        RunRound("variable list", samples,
                 [&](const Sample& sample, const QByteArray& bytes, std::mt19937_64&) -> std::optional<std::string> {
                     if (!Write(path, bytes)) return "the case could not be written";
                     const std::optional<QString> text = tv::ReadTextFileUtf8(path);
                     if (!text) return "a written file was not read";
                     const std::size_t lines = static_cast<std::size_t>(text->count(u'\n')) + 1;
                     // Both kinds of list share this round and are told apart by the sample's
                     // name, so the name here must match the one given above.
                     if (sample.name == "ignore list") {
                         // An entry needs its end mark, so the marks bound the count: the
                         // undamaged list has three.
                         if (static_cast<std::size_t>(scripts::ParseExcludedList(*text).size()) >
                             static_cast<std::size_t>(text->count(u"<end>")))
                             return std::string("more entries than end marks");
                         return std::nullopt;
                     }
                     const scripts::ParsedVariables read = scripts::ParseVariableList(*text);
                     // Each variable takes a line, so the line count bounds them. The loop below
                     // checks that neither a name nor a value has swallowed a line feed.
                     if (read.variables.size() > lines) return std::string("more variables than lines");
                     for (const scripts::Variable& v : read.variables)
                         if (v.name.contains(u'\n') || v.value.contains(u'\n'))
                             return std::string("a variable spans lines");
                     // The result is not looked at. The call puts the substitution to work on
                     // names and values from a damaged list, with one name that begins another.
                     scripts::SubstituteVariable(QStringLiteral("&v_1+&v_10"), read.variables);
                     return std::nullopt;
                 }));
}

}  // namespace
}  // namespace files
