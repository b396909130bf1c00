// Delivery of the loading and saving messages.
#include "host/file/project_messages.h"

#include "platform/window/questions.h"

namespace tv {

// A box is shown before its message joins the list, so the call waits on the questions service
// first.
void Report(ProjectMessages& messages, ProjectMessage message) {
    if (message.kind == ProjectMessage::Kind::Box)
        Questions::Current().Message(0, message.text, QStringLiteral("TALVANE"), Buttons::Ok, Icon::Warning);
    // The move comes last because the box above still reads the text. Both kinds are kept, in
    // order of arrival.
    messages.push_back(std::move(message));
}

void ReportBox(ProjectMessages& messages, const QString& text) {
    Report(messages, {ProjectMessage::Kind::Box, text});
}

void ReportLog(ProjectMessages& messages, const QString& text) {
    Report(messages, {ProjectMessage::Kind::Log, text});
}

}  // namespace tv
