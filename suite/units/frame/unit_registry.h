// Unit programs by name: a program class registers itself under the name that components start it by, and a unit
// control makes a new instance for every start. An unknown name makes nothing.
//
//   const tv::units::ProgramRegistration<VoltmeterProgram> registration("Voltmeter");
#pragma once

#include "suite/units/frame/unit_program.h"

#include <QString>

#include <functional>
#include <memory>

namespace tv::units {

// Unit programs are stopped, and their worker joined, before they are deleted: the worker calls into the derived
// class, which must still be whole.
struct StopAndDelete {
    void operator()(UnitProgram* program) const;
};
using UnitProgramPtr = std::unique_ptr<UnitProgram, StopAndDelete>;

class UnitRegistry {
public:
    using Factory = std::function<std::unique_ptr<UnitProgram>()>;

    // A later registration under the same name replaces the earlier one. Thread-safe.
    static void Register(const QString& name, Factory factory);
    static void Unregister(const QString& name);
    // The factory registered under a name; empty when none is.
    static Factory Find(const QString& name);
    // A new, not yet started program, or null when no program has that name (names match exactly).
    static UnitProgramPtr Create(const QString& name);
};

// Registers a program class for as long as it lives.
template <class T>
class ProgramRegistration {
public:
    explicit ProgramRegistration(QString name) : name_(std::move(name)) {
        UnitRegistry::Register(name_, [] { return std::make_unique<T>(); });
    }
    ~ProgramRegistration() { UnitRegistry::Unregister(name_); }
    ProgramRegistration(const ProgramRegistration&) = delete;
    ProgramRegistration& operator=(const ProgramRegistration&) = delete;

private:
    QString name_;
};

}  // namespace tv::units
