// Workspace files: a plot workspace's layout as a small JSON document.
//   {"format": "orvex-plot-workspace", "version": 1,
//    "range": {"kind": "fixed", "from": 1765584000, "to": 1765670400, "fromText": "...",
//              "toText": "..."},
//    (or {"kind": "wholeLog"}, {"kind": "pass", "pass": 3}, {"kind": "lastHour"},
//     {"kind": "last24h"}; from and to without a kind are fixed times, no range the whole log)
//    "panels": [{"x": 0, "traces": [{"index": 33, "colour": "#1f77b4", "visible": true}],
//                "fixedValueRanges": [{"from": 6.5, "to": 8.5}]}],
//    "derived": "/home/op/.config/orvex/derived.toml"}
//   "derived" names the file a workspace's derived parameters (1000-1999) came from: the same
//   index may mean another formula in another file.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "session/plot_workspace.h"

namespace orvex::ui {

// derivedFile is written only when a trace shows a derived parameter.
QByteArray workspaceJson(const WorkspaceLayout& layout, const QString& derivedFile = {});
// False with a reason when the text is no workspace; derivedFile (when given) gets the named
// derived file, or empty.
bool parseWorkspace(const QByteArray& json, WorkspaceLayout& layout, QString& error,
                    QString* derivedFile = nullptr);

// Written through the safe replacement, never over one of inputs; empty, else the reason.
QString saveWorkspace(const QString& path, const WorkspaceLayout& layout,
                      const std::vector<std::string>& inputs = {}, const QString& derivedFile = {});
// Read through the input gate: a regular file of a few megabytes at most, nested a few levels.
bool loadWorkspace(const QString& path, WorkspaceLayout& layout, QString& error,
                   QString* derivedFile = nullptr);

// True when a trace of the layout shows a derived parameter.
bool usesDerived(const WorkspaceLayout& layout);

// Far more than a window's worth; a file beyond them is not one a user made.
inline constexpr int kMaxWorkspacePanels = 32;
inline constexpr int kMaxPanelTraces = 136;

}  // namespace orvex::ui
