// The change notice of the window's views.
#include "ui/state_notice.h"

namespace orvex::ui {

StateNotice::StateNotice(const Session& session, QObject* parent)
    : QObject(parent), session_(session), seen_(session.revision) {}

void StateNotice::check() {
    if (session_.revision == seen_) return;
    const StateChange change = session_.revision == seen_ + 1 ? session_.lastChange : StateChange{};
    seen_ = session_.revision;
    emit changed(change);
}

}  // namespace orvex::ui
