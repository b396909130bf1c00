// The scenario's records and its texts: the steps as the project keeps them and as scenario files hold them, the
// ignore list of ProgIDs, the variables that the variable list hands over, and the arguments that a step's texts
// make. Plain functions over Qt Core and the dispatch types, tested alone.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/variant.h"
#include "platform/window/handle.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace jov::scripts {

// A component the scenario may call: another component of the project, or the scenario itself ("This").
struct Neighbour {
    tv::WindowHandle window = 0;
    QString caption;
    QString scriptName;
    tv::DispatchRef dispatch;  // held without a reference; valid while `window` lives
};

// One step: the neighbour, the member called on it, its argument types and texts.
struct ScenarioStep {
    tv::WindowHandle window = 0;  // 0 until the step is bound to a neighbour
    QString caption;
    QString scriptName;
    tv::DispatchRef dispatch;
    QString member;    // "Wait", "Execute" and "Break" are the run's own
    QString kind;      // "method" or "property"
    QString argTypes;  // type names separated by commas, or "void"
    QString params;    // argument texts separated by commas
    bool deleted = false;
    bool objectChosen = false;
    int gridRow = 0;
    QString comment;
};

struct Variable {
    QString name;
    QString value;
};

// The script text: one line of seven tab-ended fields a step. Parsing takes only lines ended by a line feed, an
// empty one too, and gives unbound steps.
QString FormatScriptText(std::span<const ScenarioStep> steps);
std::vector<ScenarioStep> ParseScriptText(QStringView text);

// A scenario file's text (before line ends and the byte-order mark are added): caption, kind, member, argument
// types, parameters and comment a line, deleted steps left out.
QString FormatScenarioFile(std::span<const ScenarioStep> steps);
// Its steps, each with objectChosen set; `malformed` when a non-empty line of fewer than five fields stopped the
// reading, the steps before it kept. Script names and bindings are the caller's.
struct ScenarioFileSteps {
    std::vector<ScenarioStep> steps;
    bool malformed = false;
};
ScenarioFileSteps ParseScenarioFile(QStringView text);

// The ProgIDs of the ignore list's entries whose first field is 1 and whose third is not "ROOT".
QStringList ParseExcludedList(QStringView text);

// The variables of a variable list's text (name, tab, value a line); `malformed` when a non-empty line without a tab
// stopped the reading, the variables before it kept.
struct ParsedVariables {
    std::vector<Variable> variables;
    bool malformed = false;
};
ParsedVariables ParseVariableList(QStringView text);

// A step's parameter text with one variable put in: the first variable in list order whose name occurs, at its first
// occurrence; of the names that begin there, the longest is replaced, so that &v_1 leaves &v_10 alone.
QString SubstituteVariable(const QString& params, std::span<const Variable> variables);

// The number of arguments that a type text names: one more than its commas after the first character.
int ArgumentCount(const QString& argTypes);
// The arguments of a call, first to last, from the type names and the parameter texts.
std::vector<tv::Variant> ConvertArguments(const QString& argTypes, const QString& params, int count);
// One numeric argument: a number, or two joined by one of + - * / (a division by 0 gives 0). Empty for a name that is
// no number type.
tv::Variant ConvertNumber(const QString& typeName, const QString& text);

// The members of an object as the scenario editor lists them: methods with their parameter types joined by ", ",
// then properties.
struct MemberInfo {
    QString name;
    QString kind;  // "method" or "property"
    QString resultType;
    QString argTypes;
    QString help;
};

}  // namespace jov::scripts
