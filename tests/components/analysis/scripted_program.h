// A unit program in place of a real one, for front-end tests: it counts its starts, records every parameter written
// to it and hands out the blocks a test gives it at its next computation, or is lost when the test says so.
#pragma once

#include "platform/window/questions.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"
#include "tests/support/rig.h"

#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace scripted {

struct Write {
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
    tv::units::WaitForIdle();
    rig.Wait(0);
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

}  // namespace scripted
