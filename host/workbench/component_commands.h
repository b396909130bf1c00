// The page views' context menus and what their commands do, without widgets: the component menu of a selection,
// the view menu with the catalogue's groups and the pages, the component commands (settings, properties, z-order,
// the twin, deleting, copying, debugging), inserting a catalogue entry or a page link at the menu point, the group
// comment, and the neighbour lists that script, scenario and external-connection components get.
#pragma once

#include "host/workbench/editing.h"
#include "platform/window/questions.h"

#include <QPoint>

#include <vector>

namespace tv::workbench {

// Command ids of the menus. Inserting a catalogue entry is kFirstInsert + its palette index; the page links follow
// the catalogue, from kFirstPageLink at the earliest.
enum MenuCommand : int {
    kEditComponent = 1025,
    kCustomProperties = 1026,
    kBringToFront = 1027,
    kFindTwin = 1031,
    kSendToBack = 1033,
    kDeleteComponent = 1036,
    kCopyComponent = 1038,
    kAddToDebug = 1041,
    kRemoveFromDebug = 1042,
    kFirstInsert = 1224,
    kFirstPageLink = 1524,
    kRunStop = 32776,
    kGroupComment = 32787,
    kPasteHere = 32827,
    kCopySelection = 57634,
};

// The ProgID that a page link of the view menu creates.
inline constexpr const char* kPageLinkProgId = "JOV.ExternalContrCtrl.1";

// The first command of a page link: after every catalogue entry, so that each entry keeps a command of its own.
int FirstPageLinkCommand(const CCommon& model);

// The component menu of the current selection, as the view shows it (the z-order only in the operator layout).
std::vector<MenuItem> ComponentMenu(const CCommon& model, const CBasic& view);
// The view menu: the components of the catalogue by group that this view can show and the pages (none while the
// project runs), running and stopping, the group comment (design view), copy and paste. `canPaste` says whether a
// clipboard file is there.
std::vector<MenuItem> ViewMenu(const CCommon& model, const CBasic& view, const std::vector<QString>& pageNames,
                               bool canPaste);

// What a component command leaves to the parts around the views.
struct CommandEffects {
    bool handled = false;
    bool deleteSelection = false;  // the view deletes its selection (Delete)
    int locateTwin = -1;           // the other view of the page is to locate this record
    bool opcTags = false;          // the main frame's OPC tag command
    bool repaint = false;
};

// A command of the component menu on the current component (the selection's entry under the last press, else the
// first selected). Posts frame::kShowProperties for the current component after every command.
CommandEffects OnComponentCommand(CCommon& model, CBasic& view, int command);
// The settings step of command 1025, also a double click in the operator layout: the lists that some components
// take, then jov::message::kOpenSettings to the component, which then is the only one selected. `opc` lets an OPC input
// open the tag command.
CommandEffects EditComponent(CCommon& model, int index, bool opc);
// Commands 1041 and 1042: report mode on or off on every selected component and its twin.
void SetDebugging(CCommon& model, bool on);

// Neighbour lists: a script or scenario component (assistant: block controls left out) gets every component a user
// works with; an external connection gets the connections of the other direction.
void SendComponentList(CCommon& model, int index);
void SendComponentListToAssistant(CCommon& model, int index);
void SendExternalConnectionList(CCommon& model, int index);

// A menu point snapped to ten: a remainder up to 5 rounds down, from 6 up.
int SnapToGrid(int value);
QPoint SnapToGrid(QPoint point);

// Inserts a palette entry at a point of a view, as a drop does. False when the entry does not exist or cannot be
// created in that layout.
bool OnInsertComponent(CCommon& model, PageViews views, bool designLayout, int paletteIndex, QPoint at);
// Inserts a link to a page: the page-link component named as the page, scheme instance only.
bool OnInsertPageLink(CCommon& model, PageViews views, bool designLayout, const QString& pageName, QPoint at);
// Appends a group element of 200 by 100 scene units centred on a design-view point (y downwards); its index.
int OnGroupComment(CCommon& model, CTalvane2View& design, QPoint viewPoint);

}  // namespace tv::workbench
