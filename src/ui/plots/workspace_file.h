// Workspace files: a plot workspace's layout as a small JSON document.
//   {"format": "orvex-plot-workspace", "version": 1,
//    "range": {"from": 1765584000, "to": 1765670400, "fromText": "...", "toText": "..."},
//    "panels": [{"x": 0, "traces": [{"index": 33, "colour": "#1f77b4", "visible": true}],
//                "fixedValueRanges": [{"from": 6.5, "to": 8.5}]}]}
#pragma once

#include <QByteArray>
#include <QString>

#include "session/plot_workspace.h"

namespace orvex::ui {

QByteArray workspaceJson(const WorkspaceLayout& layout);
// False with a reason when the text is no workspace.
bool parseWorkspace(const QByteArray& json, WorkspaceLayout& layout, QString& error);

bool saveWorkspace(const QString& path, const WorkspaceLayout& layout);
bool loadWorkspace(const QString& path, WorkspaceLayout& layout, QString& error);

}  // namespace orvex::ui
