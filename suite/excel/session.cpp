// One running application: its open workbooks, the one that is active, and the road of its events to the site.
#include "suite/excel/objects.h"

#include <algorithm>
#include <array>

namespace tv::excel {

Session::Session(std::function<void(DispId, std::span<Variant>)> fire, std::function<bool(std::function<void()>)> post)
    : fire_(std::move(fire)), post_(std::move(post)), books_(std::make_unique<Workbooks>(*this)) {}

void Session::Detach() {
    fire_ = nullptr;
    post_ = nullptr;
}

Session::~Session() {
    for (auto& book : open_)
        book->Retire();
}

Workbook& Session::Adopt(std::unique_ptr<Workbook> book) {
    closed_.clear();
    open_.push_back(std::move(book));
    active_ = open_.back().get();
    return *active_;
}

bool Session::BeforeClose(Workbook& book) {
    Variant cancel(false);
    std::array<Variant, 2> args{Variant(book.Ref()), Variant::Ref(cancel)};
    if (fire_) fire_(event::kWorkbookBeforeClose, args);
    return !cancel.ToBool().value_or(false);
}

void Session::Remove(Workbook& book) {
    const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& b) { return b.get() == &book; });
    if (it == open_.end()) return;
    book.Retire();
    closed_.push_back(std::move(*it));
    open_.erase(it);
    if (active_ == &book) active_ = open_.empty() ? nullptr : open_.back().get();
}

bool Session::CloseAll() {
    for (std::size_t i = open_.size(); i-- > 0;)
        if (i < open_.size() && BeforeClose(*open_[i])) Remove(*open_[i]);
    return open_.empty();
}

void Session::Quit() {
    if (quit_) return;
    // Every workbook is closed as by Close without saving; a site may keep one open by cancelling, as with Close.
    if (!CloseAll()) return;
    quit_ = true;
    books_->Retire();
}

void Session::SheetChanged(Worksheet& sheet, Range& range) {
    // The site hears of a change once the call that made it has returned, so that a handler that reads the cells
    // again finds the call done.
    if (!post_) return;
    const DispatchRef sheetRef = sheet.Ref(), rangeRef = range.Ref();
    post_([fire = fire_, sheetRef, rangeRef] {
        std::array<Variant, 2> args{Variant(sheetRef), Variant(rangeRef)};
        fire(event::kSheetChange, args);
    });
}

}  // namespace tv::excel
