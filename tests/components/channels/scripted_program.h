// A unit program in place of a real one, for front-end tests: it counts its starts, records every parameter written
// to it and hands out the blocks a test gives it at its next computation, or is lost when the test says so. The
// fixture below puts it in place of the programs a test names, with the save dialog answered.
#pragma once

#include "platform/window/questions.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <numeric>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scripted {

// One parameter written: its index, its value and, for a text parameter, its text.
struct Write {
    Write(std::int32_t i, double v, QString t = {}) : index(i), value(v), text(std::move(t)) {}
    std::int32_t index;
    double value;
    QString text;
    bool operator==(const Write&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Write& w) {
    return os << '{' << w.index << ", " << w.value << ", \"" << w.text.toStdString() << "\"}";
}
using Writes = std::vector<Write>;

struct Script {
    std::mutex mutex;
    Writes writes;
    std::vector<tv::units::UnitResult> blocks;
    bool fail = false;
    int starts = 0;

    static Script& The() {
        static Script script;
        return script;
    }
    void Reset() {
        std::lock_guard lock(mutex);
        writes.clear();
        blocks.clear();
        fail = false;
        starts = 0;
    }
    void Hand(std::vector<tv::units::UnitResult> next) {
        std::lock_guard lock(mutex);
        blocks = std::move(next);
    }
    Writes TakeWrites() {
        std::lock_guard lock(mutex);
        return std::exchange(writes, {});
    }
    // The next computation fails, so that the unit control reports its program lost.
    void Lose() {
        std::lock_guard lock(mutex);
        fail = true;
    }
    int Starts() {
        std::lock_guard lock(mutex);
        return starts;
    }
};

class Program final : public tv::units::UnitProgram {
    void OnStarted() override {
        {
            std::lock_guard lock(Script::The().mutex);
            ++Script::The().starts;
        }
        ComputeEvery(100);
    }
    void OnParameter(std::int32_t index) override {
        std::lock_guard lock(Script::The().mutex);
        Script::The().writes.push_back({index, Parameters().Value(index), Parameters().Text(index)});
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        std::vector<tv::units::UnitResult> blocks;
        {
            std::lock_guard lock(Script::The().mutex);
            if (std::exchange(Script::The().fail, false)) throw std::runtime_error("lost");
            blocks = std::exchange(Script::The().blocks, {});
        }
        for (tv::units::UnitResult& block : blocks)
            out.Post(std::move(block));
    }
};

// The suite's programs are loaded first, so that the scripted one replaces the real one of that name for good.
inline void Replace(const QString& name) {
    tv::units::LoadSuitePrograms();
    tv::units::UnitRegistry::Register(name, [] { return std::make_unique<Program>(); });
    Script::The().Reset();
}

// Lets the program compute once and what it handed out reach the components.
inline void Refresh(rig::Rig& rig) {
    rig.Wait(100);
    rig.Wait(0);
}

// n values counting up from `from`.
inline std::vector<float> Counting(std::size_t n, float from = 0) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

// Answers the save dialog with a path of the test's choosing, or cancels it, and notes what was asked.
struct SaveAnswers final : tv::UnattendedQuestions {
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& question) override {
        asked = question;
        ++count;
        return answer;
    }
    std::optional<QString> answer;
    tv::FileQuestion asked;
    int count = 0;
};

struct RigTest : ::testing::Test {
    rig::Rig rig_;
};

// The fixture: `Base` holds the rig (`rig_`); a test's SetUp calls Start with the names of the programs it replaces.
template <class Base = RigTest>
class ScriptedTest : public Base {
protected:
    void Start(std::initializer_list<const char*> programs) {
        for (const char* name : programs)
            Replace(QString::fromLatin1(name));
        tv::Questions::Install(&answers_);
    }
    void TearDown() override {
        tv::Questions::Install(nullptr);
        Base::TearDown();
    }

    static void Hand(std::vector<tv::units::UnitResult> blocks) { Script::The().Hand(std::move(blocks)); }
    void Refresh() { scripted::Refresh(this->rig_); }
    static Writes TakeWrites() { return Script::The().TakeWrites(); }

    SaveAnswers answers_;
};

// What a record input of the family does, as one component shows it: stopped or given zero, nothing; running, the
// stored file name made a result path (its folder made too) goes to the unit as text parameter `textIndex`; without a
// name the user chooses one in a dialog offering `offered` (or any result file's name), and a cancelled choice hands
// over `cancelled`.
struct RecordInput {
    std::int32_t pin;
    std::int32_t textIndex;
    const char* offered = nullptr;
    std::optional<QString> cancelled;  // what goes to the unit on a cancel; none: nothing
};

inline void CheckRecordInput(rig::Rig& rig, rig::Instance& c, SaveAnswers& answers, const RecordInput& record) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stem = dir.filePath(QStringLiteral("серия/результат"));
    c.Set(u"FileName", stem);
    c.SendInt(record.pin, 1);  // stopped: nothing
    rig.Run(true);
    Script::The().TakeWrites();
    c.SendInt(record.pin, 0);  // zero: nothing
    c.SendInt(record.pin, 1);
    EXPECT_EQ(Script::The().TakeWrites(), (Writes{{record.textIndex, 0, stem + QStringLiteral(".dtu")}}));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("серия"))).exists());
    EXPECT_EQ(answers.count, 0);

    c.Set(u"FileName", QString());
    answers.answer = dir.filePath(QStringLiteral("выбран.dtu"));
    c.SendInt(record.pin, 1);
    answers.answer.reset();
    c.SendInt(record.pin, 1);
    Writes chosen = {{record.textIndex, 0, dir.filePath(QStringLiteral("выбран.dtu"))}};
    if (record.cancelled) chosen.push_back({record.textIndex, 0, *record.cancelled});
    EXPECT_EQ(Script::The().TakeWrites(), chosen);
    EXPECT_EQ(answers.count, 2);
    if (record.offered != nullptr)
        EXPECT_EQ(answers.asked.fileName, QString::fromUtf8(record.offered));
    else
        EXPECT_TRUE(answers.asked.fileName.endsWith(QStringLiteral(".dtu")));
    EXPECT_EQ(answers.asked.defaultSuffix, QStringLiteral("dtu"));
    EXPECT_EQ(c.Get(u"FileName")->ToText(), QString());
}

}  // namespace scripted
