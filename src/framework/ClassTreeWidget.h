#pragma once

#include "common/ClassTree.h"

#include <QTreeWidget>

class Tdm;

// The category tree of the lists and pickers: the root "所有类别" with the
// rows of one class table below it, each under its parent.
class TClassTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TClassTree(QWidget* parent = nullptr);

    // Reloads the rows of `table`, expands everything and selects the root.
    // False (tree left with the root only) when the rows could not be read.
    bool load(Tdm& dm, const QString& table);

    QTreeWidgetItem* rootItem() const { return root_; }
    // The node of a category id, nullptr when there is none.
    QTreeWidgetItem* itemOf(int id) const;
    // Selects (and makes current) the node of `id`, or the root for 0.
    bool selectId(int id);

    ClassSelection selection() const;
    ClassSelection selectionOf(QTreeWidgetItem* item) const;

    // The ids a category filter covers: the node itself, then each child in
    // tree order followed at once by its own descendants (depth-first),
    // comma-separated. Empty for the root or no node.
    QString idList(QTreeWidgetItem* item) const;

private:
    QTreeWidgetItem* root_ = nullptr;
};
