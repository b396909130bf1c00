// A project of real components made as the program makes one: pages without widgets, components dropped from their
// palette entries, links wired between scheme instances, and the program's own save with its configuration.
#pragma once

#include "host/file/headless_pages.h"
#include "host/file/project_saver.h"
#include "host/project/common.h"
#include "host/project/configuration.h"

#include <QPoint>

namespace files {

class ProjectMaker {
public:
    // Reads the catalogue of the build; the model starts without pages.
    ProjectMaker();
    ~ProjectMaker();

    tv::CCommon& Model() { return model_; }
    tv::HeadlessPages& Pages() { return pages_; }
    tv::ProjectConfiguration& Configuration() { return configuration_; }
    const tv::Catalogue& Catalogue() const { return model_.catalogue; }

    int AddPage(const QString& name);
    // Drops a catalogued component on a page, each of its instances in its view; answers the record made last (the
    // scheme instance when there is one), -1 when nothing was made.
    int Drop(const QString& progId, int page, QPoint at = {40, 40});
    bool Link(int first, int firstPin, int second, int secondPin);
    bool Save(const QString& path, tv::ProjectMessages* messages = nullptr);
    // Closes every instance and page.
    void Close();

private:
    tv::CCommon model_;
    tv::HeadlessPages pages_{model_};
    tv::ProjectConfiguration configuration_;
};

}  // namespace files
