/*
 * Builds and queries the category tree. load clears the widget, makes a new root and hangs each
 * row of the class table under the item of its parent id, storing the id and parent id in item
 * data roles. itemOf walks every item to find an id, and selectId makes that node (or the root for
 * 0) current. selectionOf turns a node into a ClassSelection, and idList flattens a subtree into a
 * comma-separated id filter. clear() deletes the old items, including the root, so item pointers
 * taken before a load are invalid after it.
 */
#include "framework/ClassTreeWidget.h"

#include <QHash>

namespace {
// Item data roles for a node's category id and its parent's id. The root never gets them, so they
// are only read from other nodes.
constexpr int kIdRole = Qt::UserRole;
constexpr int kParentRole = Qt::UserRole + 1;

// Depth-first: each child's id is followed by its whole subtree before the next sibling comes.
void appendDescendants(const QTreeWidgetItem* item, QStringList& ids)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        ids << QString::number(child->data(0, kIdRole).toInt());
        appendDescendants(child, ids);
    }
}
} // namespace

TClassTree::TClassTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvClass"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAccessibleName(QStringLiteral("类别"));
    // Tall rows are easier to hit; the chosen node stands out in red.
    setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; } QTreeView::item:selected { color: red; }"));
    root_ = new QTreeWidgetItem(this, QStringList{kClassRootCaption});
}

bool TClassTree::load(Tdm& dm, const QString& table)
{
    // Blocks the tree's own signals during clear and refill, so listeners never see the half-built
    // tree or the selection passing through it.
    const QSignalBlocker block(this);
    clear();
    // The previous root was deleted by clear(), so a fresh one is made each time; it carries no id
    // roles.
    root_ = new QTreeWidgetItem(this, QStringList{kClassRootCaption});
    const auto rows = LoadClassRows(dm, table);
    bool ok = rows.has_value();
    if (rows) {
        // Rows come parents first (ID order), so a parent is always placed
        // before its children; a row whose parent is missing goes under the root.
        QHash<int, QTreeWidgetItem*> byId;
        for (const ClassRow& row : *rows) {
            // A parent id of 0 marks a top-level class.
            QTreeWidgetItem* parentItem = row.parentId == 0 ? root_ : byId.value(row.parentId, root_);
            auto* item = new QTreeWidgetItem(parentItem, QStringList{row.name});
            item->setData(0, kIdRole, row.id);
            item->setData(0, kParentRole, row.parentId);
            // With a duplicate id the later node replaces the earlier in the map, so later
            // children attach to the last node with that id.
            byId.insert(row.id, item);
        }
    }
    expandAll();
    setCurrentItem(root_);
    root_->setSelected(true);
    return ok;
}

QTreeWidgetItem* TClassTree::itemOf(int id) const
{
    // Visits every item, root included, hence the explicit root skip. The iterator needs a
    // non-const tree, which is why const_cast is used.
    for (QTreeWidgetItemIterator it(const_cast<TClassTree*>(this)); *it; ++it)
        if (*it != root_ && (*it)->data(0, kIdRole).toInt() == id)
            return *it;
    return nullptr;
}

bool TClassTree::selectId(int id)
{
    // The root is handled here because itemOf never returns it.
    QTreeWidgetItem* item = id == 0 ? root_ : itemOf(id);
    if (!item)
        return false;
    setCurrentItem(item);
    item->setSelected(true);
    return true;
}

ClassSelection TClassTree::selection() const
{
    const auto items = selectedItems();
    // Single selection means at most one item; with none the result is ClassSelection::none().
    return selectionOf(items.isEmpty() ? nullptr : items.first());
}

ClassSelection TClassTree::selectionOf(QTreeWidgetItem* item) const
{
    if (!item)
        return ClassSelection::none();
    if (item == root_)
        return ClassSelection::root();
    return ClassSelection::of({item->data(0, kIdRole).toInt(), item->data(0, kParentRole).toInt(), item->text(0)});
}

QString TClassTree::idList(QTreeWidgetItem* item) const
{
    if (!item || item == root_)
        return {};
    // Example: node 3 with children 5 (which has child 8) and 6 gives "3,5,8,6".
    QStringList ids{QString::number(item->data(0, kIdRole).toInt())};
    appendDescendants(item, ids);
    return ids.join(u',');
}
