#pragma once

#include "data/fb/Database.h"

#include <QString>

// Builds the two databases the program ships with: the account-set template
// (copied for every new account set) and the empty account-set catalogue.
namespace TemplateBuilder {

QString accountSetSchema(); // the schema script compiled into the program
QString catalogueSchema();

inline constexpr auto kTemplateFileName = "HolmSale.FDB";
inline constexpr auto kCatalogueFileName = "MUTILDB.FDB";

// Create the file from scratch (replacing an old one only once the new one is
// complete). `user` is the database user of the embedded engine.
// `reportFolder`: the starting print templates (its templates.tsv lists
// kind, order, name and file of each), none when empty.
void createAccountSetTemplate(const QString& path, const QString& user, const QString& reportFolder = {});
void createCatalogue(const QString& path, const QString& user);
// The same contents written into a database just created elsewhere (on a
// server): the schema and starting rows of an account set, or the catalogue.
void fillAccountSet(fb::Database& db, const QString& reportFolder = {});
void fillCatalogue(fb::Database& db);

// The rows a new account set starts with: the administrator, the module
// catalogue (and the administrator's copy of it), the company row and the
// first entries of the named lists.
void seedAccountSet(fb::Database& db);
// Stores the print templates a folder's templates.tsv lists.
void addReportTemplates(fb::Database& db, const QString& folder);

} // namespace TemplateBuilder
