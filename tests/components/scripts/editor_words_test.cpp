// Every word that the program editor offers as a keyword or a constant of the language is one that the script engine
// knows and runs.
#include "components/scripts/JovScript/script_program.h"
#include "components/scripts/JovScript/vbs_words.h"
#include "platform/script/engine.h"
#include "platform/script/value.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using tv::script::Engine;
using tv::script::ScriptError;
using tv::script::Value;

TEST(EditorWords, EveryOfferedConstantIsKnownToTheEngine) {
    const QStringList words = jov::scripts::WordLists().constants.Words();
    ASSERT_EQ(words.size(), 78);
    Engine e;
    for (const QString& word : words) {
        // ByRef is a word of a parameter list and Imax the default program's own variable; both are below.
        if (word == QLatin1String("ByRef") || word == QLatin1String("Imax")) continue;
        e.Reset();
        // Under Option Explicit an unknown name fails instead of reading as Empty.
        try {
            e.AddCode(QStringLiteral("Option Explicit\nDim t\nt = VarType(%1)").arg(word));
        } catch (const ScriptError& error) {
            ADD_FAILURE() << qPrintable(word) << ": " << qPrintable(error.description);
        }
    }
}

TEST(EditorWords, EveryOfferedKeywordRunsInAProgram) {
    const QString program = QStringLiteral(
        "Option Explicit\n"
        "Const K = 2\n"
        "Dim a(), i, s, n, o\n"
        "Private p\n"
        "Public q\n"
        "Sub Add(ByRef x, v)\n"
        "  x = x + v\n"
        "  Exit Sub\n"
        "End Sub\n"
        "Function Main()\n"
        "  Randomize 1\n"
        "  ReDim a(3)\n"
        "  For i = 0 To 3 Step 1\n"
        "    a(i) = i\n"
        "  Next\n"
        "  For Each n In a\n"
        "    Call Add(s, n)\n"
        "  Next\n"
        "  Erase a\n"
        "  Do While s < 10\n"
        "    s = s + 1\n"
        "    If s = 8 Then Exit Do\n"
        "  Loop\n"
        "  While False\n"
        "  Wend\n"
        "  On Error Resume Next\n"
        "  n = 1 / 0\n"
        "  On Error GoTo 0\n"
        "  Select Case s Mod 3\n"
        "    Case 2\n"
        "      s = s + K\n"
        "    Case Else\n"
        "  End Select\n"
        "  If (True And Not False) Or (True Xor True) Then\n"
        "    s = s + 1\n"
        "  ElseIf True Eqv True Imp False Then\n"
        "  Else\n"
        "  End If\n"
        "  Set o = Nothing\n"
        "  With Err\n"
        "    .Clear\n"
        "  End With\n"
        "  Rem done\n"
        "  Main = s & (o Is Nothing)\n"
        "End Function\n");
    // The program holds every keyword that the editor offers, so that a word added to the list must run too.
    for (const QString& word : jov::scripts::WordLists().keywords.Words())
        EXPECT_TRUE(program.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)))) << qPrintable(word);
    Engine e;
    e.AddCode(program);
    // 0 + 1 + 2 + 3 is 6, the loop stops at 8, 8 Mod 3 is 2 and adds K, the If adds 1.
    EXPECT_EQ(e.Run(QStringLiteral("Main")).ToString(), QStringLiteral("11True"));
}

TEST(EditorWords, ByRefAndImaxRunInTheDefaultProgram) {
    Engine e;
    e.AddCode(jov::scripts::DefaultProgram());
    // NeighborCallArr takes its vector ByRef and keeps its highest index in Imax.
    auto array = tv::script::ArrayData::Make({2});
    EXPECT_NO_THROW(e.Run(QStringLiteral("NeighborCallArr"),
                          {Value::Long(3), Value::String(QString()), Value::ArrayOf(std::move(array))}));
    e.AddCode(QStringLiteral("Dim n\nSub Inc(ByRef a)\na = a + 1\nEnd Sub\nn = 1\nInc n\nIf n <> 2 Then Err.Raise 5"));
}

}  // namespace
