// The scenario's settings sheet: the grid of steps with its menus for the object, the member and listed values,
// in-place editing of parameters and comments, a row inserted, and the steps saved to and loaded from scenario files.
// It works on its own copy of the steps.
#pragma once

#include "components/scripts/common/scenario_steps.h"

#include <QUuid>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace jov::scripts {

struct ScenarioEditorInput {
    std::vector<ScenarioStep> steps;    // the component's, bound as far as they can be
    std::vector<Neighbour> neighbours;  // "This" first
    tv::WindowHandle self = 0;          // the scenario's own window
    tv::DispatchRef selfDispatch;
    QUuid scenarioClassId;
    QString caption;                      // the sheet's title and the caption that loads as "This"
    QString scadaFolder;                  // where the catalogue lies
    std::array<std::int32_t, 6>* widths;  // twips, 0 for unset; Apply stores them
    // The script name of a caption, as the component makes it.
    std::function<QString(const QString&)> scriptName;
    // Records a failure of the sheet in the event log, under the scenario's caption.
    std::function<void(const QString&)> failure;
};

// Shows the sheet modally; the steps as the page holds them when it closes with OK, nothing with Cancel.
std::optional<std::vector<ScenarioStep>> EditScenario(ScenarioEditorInput input);

// The picture box of a step: the picture file in a frame centred at the top, and OK; asked through the questions
// service, which may answer in its place.
void ShowPictureBox(tv::WindowHandle owner, const QString& path);

}  // namespace jov::scripts
