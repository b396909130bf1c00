// Every word that the program editor offers as a constant of the language is one that the script engine knows.
#include "components/scripts/JovScript/script_program.h"
#include "components/scripts/JovScript/vbs_words.h"
#include "platform/script/engine.h"
#include "platform/script/value.h"

#include <gtest/gtest.h>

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
