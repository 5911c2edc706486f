// The one notice the window's views follow: after anything that may have changed the session's
// decoded state (a load, a look at the followed log, a derived-parameters file read again) the
// window calls check(), and changed() is emitted once when the state moved. A view adds the rows
// of an append and reads the state anew on anything else.
#pragma once

#include <QObject>
#include <cstdint>

#include "session/session.h"

namespace orvex::ui {

class StateNotice : public QObject {
    Q_OBJECT

  public:
    explicit StateNotice(const Session& session, QObject* parent = nullptr);

    // Emits changed when the session's revision moved since the last check. Several changes
    // since then count as a rebuild: the rows of an append before the last one are not named.
    void check();

  signals:
    void changed(const orvex::StateChange& change);

  private:
    const Session& session_;
    std::uint64_t seen_ = 0;
};

}  // namespace orvex::ui
