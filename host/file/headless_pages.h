// Pages without widgets: each a frame window with its two views, for loading and saving projects where nothing is
// shown (tests, benchmarks, tools).
#pragma once

#include "host/file/project_pages.h"

#include <memory>
#include <vector>

namespace tv {

class HeadlessPages final : public ProjectPageFrames {
public:
    explicit HeadlessPages(CCommon& model);
    ~HeadlessPages();
    HeadlessPages(const HeadlessPages&) = delete;
    HeadlessPages& operator=(const HeadlessPages&) = delete;

    ProjectPageFrame* CreatePageFrame(const QString& name) override;
    ProjectPageFrame* FrameOf(int page) override;

    // Shows one view of a page as the current one.
    void ShowRunView(int page, bool run);
    int Count() const { return static_cast<int>(frames_.size()); }
    // Closes every instance and page and empties the model, as closing the project does.
    void CloseAll();

private:
    class Frame;
    CCommon& model_;
    std::vector<std::unique_ptr<Frame>> frames_;
};

}  // namespace tv
