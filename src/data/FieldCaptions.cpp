/*
 * Filters the in-memory caption rows with a small query text. parse turns the text into column and
 * value terms, and matching keeps each row whose named columns equal all of the terms; first then
 * takes the SHOWNAME of the earliest such row. Column names are upper-cased while parsing and
 * compared exactly against the four known names. Values are compared trimmed and without regard to
 * case.
 */
#include "data/FieldCaptions.h"

#include <QList>

namespace {

struct Term {
    QString column; // upper case
    QString value;
};

// Reads NAME='value' terms joined by AND; quotes inside values are doubled.
std::optional<std::vector<Term>> parse(const QString& filter)
{
    std::vector<Term> terms;
    const qsizetype n = filter.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && filter[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        const qsizetype nameStart = i;
        while (i < n && (filter[i].isLetterOrNumber() || filter[i] == QLatin1Char('_')))
            ++i;
        // An empty name makes the whole filter unreadable, so it then matches nothing. This
        // happens for an empty filter, a trailing AND, or a value where a name should be.
        Term term{filter.mid(nameStart, i - nameStart).toUpper(), {}};
        if (term.column.isEmpty())
            return std::nullopt;
        skipBlanks();
        if (i >= n || filter[i] != QLatin1Char('='))
            return std::nullopt;
        ++i;
        skipBlanks();
        if (i >= n || filter[i] != QLatin1Char('\''))
            return std::nullopt;
        ++i;
        for (;;) {
            if (i >= n)
                return std::nullopt;
            // Example: 'O''Brien' yields O'Brien. A lone quote ends the value, and reaching the
            // end of the text without one rejects the filter.
            if (filter[i] == QLatin1Char('\'')) {
                if (i + 1 < n && filter[i + 1] == QLatin1Char('\'')) {
                    term.value += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            term.value += filter[i++];
        }
        terms.push_back(term);
        skipBlanks();
        if (i >= n)
            return terms;
        // Only AND joins terms; any other text after a value rejects the filter.
        if (filter.mid(i, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        i += 3;
    }
}

const QString* columnOf(const FieldCaption& row, const QString& column)
{
    if (column == QLatin1String("FTABLENAME"))
        return &row.table;
    if (column == QLatin1String("FFIELDNAME"))
        return &row.field;
    if (column == QLatin1String("SHOWNAME"))
        return &row.showName;
    if (column == QLatin1String("FLAG"))
        return &row.flag;
    return nullptr;
}

} // namespace

// The returned pointers point into rows_ and stay valid only until replaceAll or add changes it.
std::vector<const FieldCaption*> FieldCaptions::matching(const QString& filter) const
{
    std::vector<const FieldCaption*> out;
    const auto terms = parse(filter);
    if (!terms)
        return out;
    for (const FieldCaption& row : rows_) {
        bool all = true;
        for (const Term& t : *terms) {
            const QString* value = columnOf(row, t.column);
            // An unknown column fails every row, so a filter naming one matches nothing. Repeated
            // terms on the same column must all hold.
            if (!value || value->trimmed().compare(t.value.trimmed(), Qt::CaseInsensitive) != 0) {
                all = false;
                break;
            }
        }
        if (all)
            out.push_back(&row);
    }
    return out;
}

std::optional<QString> FieldCaptions::first(const QString& filter) const
{
    const auto rows = matching(filter);
    if (rows.empty())
        return std::nullopt;
    return rows.front()->showName;
}
