#pragma once

#include <QString>
#include <optional>
#include <vector>

class Tdm;

// The class trees of goods, partners and departments (ZlSpClass,
// ZlCustomClass, ZlEmployeeClass: ID, ParentID, CLASSNAME). These routines
// hold the rules and the talking; the tree widget only shows their rows and
// says what is selected.

inline const QString kClassRootCaption = QStringLiteral("所有类别");

struct ClassRow {
    int id = 0;
    int parentId = 0; // 0: directly under the root
    QString name;
};

// What the tree has selected.
struct ClassSelection {
    enum class Kind { None, Root, Class };
    Kind kind = Kind::None;
    int id = 0;
    int parentId = 0;
    QString name;

    static ClassSelection none() { return {}; }
    static ClassSelection root() { return {Kind::Root, 0, 0, kClassRootCaption}; }
    static ClassSelection of(const ClassRow& row) { return {Kind::Class, row.id, row.parentId, row.name}; }
    // A usable selection: something with a caption.
    bool isUsable() const { return kind != Kind::None && !name.isEmpty(); }
};

// Every class in ID order (parents before children). An error is shown and
// gives nothing.
std::optional<std::vector<ClassRow>> LoadClassRows(Tdm& dm, const QString& table);

// Each asks what it needs, writes, and returns true when the table changed.
bool AddSiblingClass(Tdm& dm, const QString& table, const ClassSelection& selected);
bool AddChildClass(Tdm& dm, const QString& table, const ClassSelection& selected);
bool RenameClass(Tdm& dm, const QString& table, const ClassSelection& selected);
bool DeleteClass(Tdm& dm, const QString& classTable, const QString& dataTable, const ClassSelection& selected);
