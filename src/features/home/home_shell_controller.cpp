/*
 * Keeps the shell's page and its assistant flag, and signals real changes; keyboard steps end in
 * the same check as a direct choice.
 */
#include "home_shell_controller.h"

HomeShellController::HomeShellController(QObject *parent) : QObject(parent) {}

bool HomeShellController::available(int page)
{
    return page == Projects || page == Dashboard || page == Profile;
}

void HomeShellController::select(int page)
{
    if (!available(page) || page == m_index)
        return;
    m_index = page;
    emit indexChanged();
}

void HomeShellController::step(int direction)
{
    constexpr int count = 3;
    int page = m_index;
    for (int i = 0; i < count; ++i) {
        // Adding count keeps the remainder from going negative: from 0 backwards, (-1 + 3) % 3
        // gives 2.
        page = ((page + (direction < 0 ? -1 : 1)) % count + count) % count;
        if (available(page)) {
            select(page);
            return;
        }
    }
}

void HomeShellController::setAskOpen(bool open)
{
    if (m_askOpen == open)
        return;
    m_askOpen = open;
    emit askOpenChanged();
}
