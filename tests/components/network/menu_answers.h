// Pop-up menus answered with one set choice, the items last shown kept, for as long as the answers are alive.
#pragma once

#include "platform/window/questions.h"

#include <utility>
#include <vector>

namespace network_test {

class MenuAnswers final : public tv::UnattendedQuestions {
public:
    MenuAnswers() { tv::Questions::Install(this); }
    ~MenuAnswers() override { tv::Questions::Install(nullptr); }
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int x, int y) override {
        shown = items;
        at = {x, y};
        ++opened;
        return choice;
    }
    int choice = 0;
    int opened = 0;
    std::vector<tv::MenuItem> shown;
    std::pair<int, int> at;
};

}  // namespace network_test
