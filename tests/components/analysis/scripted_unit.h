// A unit program that stands in for an analysis unit under the real one's name: it records every parameter written
// to it, hands out the blocks a test gives it at its next computation, and is lost when the test says so. One
// script serves every scripted program of the test.
#pragma once

#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <mutex>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace analysis_test {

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

class Script {
public:
    static Script& The() {
        static Script script;
        return script;
    }
    // Loads the suite's programs first (they register when their library loads), then puts the scripted one in the
    // place of each named program, with an empty script.
    static void Install(std::initializer_list<const char*> programs);

    void Clear() {
        std::lock_guard lock(mutex_);
        writes_.clear();
        blocks_.clear();
        fail_ = false;
    }
    void Hand(std::vector<tv::units::UnitResult> blocks) {
        std::lock_guard lock(mutex_);
        blocks_ = std::move(blocks);
    }
    // The next computation throws, and the program is lost.
    void Fail() {
        std::lock_guard lock(mutex_);
        fail_ = true;
    }
    Writes TakeWrites() {
        std::lock_guard lock(mutex_);
        return std::exchange(writes_, {});
    }

private:
    friend class ScriptedUnit;
    std::mutex mutex_;
    Writes writes_;
    std::vector<tv::units::UnitResult> blocks_;
    bool fail_ = false;
};

class ScriptedUnit final : public tv::units::UnitProgram {
    void OnStarted() override { ComputeEvery(100); }
    void OnParameter(std::int32_t index) override {
        Script& s = Script::The();
        std::lock_guard lock(s.mutex_);
        s.writes_.push_back({index, Parameters().Value(index), Parameters().Text(index)});
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        Script& s = Script::The();
        std::vector<tv::units::UnitResult> blocks;
        {
            std::lock_guard lock(s.mutex_);
            if (std::exchange(s.fail_, false)) throw std::runtime_error("lost");
            blocks = std::exchange(s.blocks_, {});
        }
        for (tv::units::UnitResult& block : blocks)
            out.Post(std::move(block));
    }
};

inline void Script::Install(std::initializer_list<const char*> programs) {
    tv::units::LoadSuitePrograms();
    for (const char* name : programs)
        tv::units::UnitRegistry::Register(QString::fromLatin1(name), [] { return std::make_unique<ScriptedUnit>(); });
    The().Clear();
}

}  // namespace analysis_test
