/*
 * Parses the bracketed expressions of template texts into an immutable tree of shared nodes, and
 * evaluates that tree against a ReportContext. The Parser is recursive descent with four levels:
 * sums, then products, then signs, then primaries. Every node passes through made(), so node count
 * and tree height are bounded before anything recurses over the tree. The Evaluator walks the
 * tree, reading fields from the header row, the lines or variable categories, plus built-in names
 * and functions; SUM re-evaluates its argument once per detail line on a copied context.
 * ReportText splits a text once into literal and expression parts, and evaluate() joins their
 * texts per band, wrapping every ReportError with the clipped source text.
 */
#include "reports/engine/ReportExpression.h"

#include "common/Common.h"
#include "data/fb/Error.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportValueText.h"

#include <QDate>
#include <QTime>

#include <algorithm>

// One tree node; its kind decides which members matter. args holds one operand for Negate, two for
// Binary, and any number for Call. height lets the parser refuse a tree too deep to evaluate.
struct ReportExpression::Node {
    enum class Kind { Literal, Field, Name, Call, Negate, Binary };
    Kind kind = Kind::Literal;
    fb::Value literal;
    QString source; // Field: data source or variable category
    QString name;   // Field, Name, Call
    QChar op;       // Binary
    std::vector<std::shared_ptr<const Node>> args;
    // Leaves stay at 1. For 1+2 the Binary node gets 2, and for -(-1) the outer Negate gets 3.
    int height = 1; // levels from here down, this node included
};

namespace {

using Node = ReportExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

// Evaluation and the freeing of a tree recurse once per level, and the
// parser a few times per bracket, all on the stack: a template that nests
// deeper than any real one (a chain of 1+1+... is a level per operator) is
// refused before it can overflow it. No real expression comes near either
// limit.
constexpr int kMaxDepth = 200;
// Counted by made() per node created. Brackets and a leading '+' create no node, so they do not
// count.
constexpr int kMaxNodes = 5000;
// Texts quoted in a message are cut to this many characters.
constexpr qsizetype kQuotedLength = 40;

// A 50-character text becomes its first 40 characters plus an ellipsis; 40 or fewer come back
// whole.
QString clipped(QStringView text)
{
    return text.size() <= kQuotedLength ? text.toString() : text.left(kQuotedLength).toString() + u'…';
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Parser {
public:
    explicit Parser(QStringView text) : text_(text) {}

    // After one full expression, anything left but blanks is an error. So "1 2" is refused at "2"
    // rather than read as 1.
    NodePtr parseAll()
    {
        NodePtr node = expression();
        skipBlanks();
        if (pos_ < text_.size())
            fail(QStringLiteral("多余的“%1”").arg(clipped(text_.mid(pos_))));
        return node;
    }

private:
    // Never returns. The checks after each fail() call rely on this.
    [[noreturn]] void fail(const QString& what) const { throw ReportError(what); }

    // One level of the parser's own recursion: a bracket, a sign, a call.
    class Level {
    public:
        // Lives for one recursive call. The constructor counts a level and refuses one past
        // kMaxDepth; the destructor gives the level back when the call ends.
        explicit Level(Parser& p) : p_(p)
        {
            if (++p_.depth_ > kMaxDepth)
                p_.tooDeep();
        }
        ~Level() { --p_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        Parser& p_;
    };

    [[noreturn]] void tooDeep() const { fail(QStringLiteral("表达式嵌套过深（超过 %1 层）").arg(kMaxDepth)); }

    // Every node is made here, so that the tree is held to the limits.
    NodePtr made(std::shared_ptr<Node> node)
    {
        if (++nodes_ > kMaxNodes)
            fail(QStringLiteral("表达式过长（超过 %1 项）").arg(kMaxNodes));
        for (const NodePtr& arg : node->args)
            node->height = std::max(node->height, arg->height + 1);
        if (node->height > kMaxDepth)
            tooDeep();
        return node;
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    // Skips blanks first, so operators and brackets may be surrounded by spaces.
    bool take(QChar c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!take(c))
            fail(QStringLiteral("缺少“%1”").arg(c));
    }

    // expression() and term() fold each new operand onto the left, so 1-2-3 becomes (1-2)-3, which
    // keeps subtraction and division left-associative.
    NodePtr binary(QChar op, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Binary;
        node->op = op;
        node->args = {std::move(left), std::move(right)};
        return made(std::move(node));
    }

    NodePtr expression()
    {
        // Every bracket and every call argument comes back through here, so each nesting costs one
        // level.
        const Level level(*this);
        NodePtr left = term();
        for (;;) {
            if (take(u'+'))
                left = binary(u'+', left, term());
            else if (take(u'-'))
                left = binary(u'-', left, term());
            else
                return left;
        }
    }

    NodePtr term()
    {
        NodePtr left = unary();
        for (;;) {
            if (take(u'*'))
                left = binary(u'*', left, unary());
            else if (take(u'/'))
                left = binary(u'/', left, unary());
            else
                return left;
        }
    }

    // Minus signs repeat: "--1" gives two Negate nodes. A single '+' is consumed without a node; a
    // second '+' reaches primary() and is refused there.
    NodePtr unary()
    {
        if (take(u'-')) {
            const Level level(*this);
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Negate;
            node->args = {unary()};
            return made(std::move(node));
        }
        take(u'+');
        return primary();
    }

    // A letter or underscore, then letters, digits or underscores, with one optional trailing '#',
    // so "Page#" is one name. It never returns an empty name: it fails first.
    QString name()
    {
        skipBlanks();
        const qsizetype start = pos_;
        if (pos_ >= text_.size() || !isNameStart(text_[pos_]))
            fail(pos_ >= text_.size() ? QStringLiteral("表达式不完整")
                                      : QStringLiteral("无法识别的“%1”").arg(text_.mid(pos_).toString()));
        while (pos_ < text_.size() && isNameChar(text_[pos_]))
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == u'#')
            ++pos_;
        return text_.mid(start, pos_ - start).toString();
    }

    // 'text' with '' for a quote, or "name" with "" for a double quote.
    QString quoted(QChar quote)
    {
        // Precondition: pos_ is on the opening quote. A doubled quote yields one, so 'O''Brien'
        // gives O'Brien. Text ending before the closing quote is refused.
        ++pos_; // the opening quote
        QString value;
        for (;;) {
            if (pos_ >= text_.size())
                fail(QStringLiteral("缺少结束的引号 %1").arg(quote));
            const QChar c = text_[pos_++];
            if (c != quote) {
                value += c;
            } else if (pos_ < text_.size() && text_[pos_] == quote) {
                value += c;
                ++pos_;
            } else {
                return value;
            }
        }
    }

    NodePtr field(const QString& source)
    {
        skipBlanks();
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Field;
        node->source = source;
        // A double-quoted name may hold characters that name() would refuse, such as blanks. An
        // empty "" is refused below.
        node->name = pos_ < text_.size() && text_[pos_] == u'"' ? quoted(u'"') : name();
        if (node->name.isEmpty())
            fail(QStringLiteral("字段名为空"));
        return made(std::move(node));
    }

    // The first character chooses the case: '(' a group, a single quote a text, a digit a number,
    // '<' an angle-bracketed field. Anything else must be a name, followed by '.' for a field, '('
    // for a call, or nothing for a variable or built-in.
    NodePtr primary()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            fail(QStringLiteral("表达式不完整"));
        const QChar c = text_[pos_];
        if (c == u'(') {
            ++pos_;
            NodePtr inner = expression();
            expect(u')');
            // Brackets only shape the tree; no node stands for them.
            return inner;
        }
        if (c == u'\'') {
            auto node = std::make_shared<Node>();
            node->literal = quoted(u'\'');
            return made(std::move(node));
        }
        if (c.isDigit())
            return numberLiteral();
        if (c == u'<') {
            ++pos_;
            const QString source = name();
            expect(u'.');
            NodePtr node = field(source);
            expect(u'>');
            return node;
        }
        const QString identifier = name();
        if (take(u'.'))
            return field(identifier);
        auto node = std::make_shared<Node>();
        node->name = identifier;
        if (take(u'(')) {
            node->kind = Node::Kind::Call;
            // A sum inside a sum would go over every line once per line, and
            // so on for each level: a few levels would never finish.
            const bool isSum = identifier.compare(u"SUM", Qt::CaseInsensitive) == 0;
            if (isSum && inSum_)
                fail(QStringLiteral("SUM 中不能再使用 SUM"));
            // inSum_ is restored after the arguments. So SUM(a)+SUM(b) is allowed, while a SUM
            // anywhere inside another SUM's arguments, even within another function, is refused.
            const bool outerInSum = inSum_;
            inSum_ = inSum_ || isSum;
            if (!take(u')')) {
                do
                    node->args.push_back(expression());
                while (take(u','));
                expect(u')');
            }
            inSum_ = outerInSum;
        } else {
            node->kind = Node::Kind::Name;
        }
        return made(std::move(node));
    }

    // Takes digits and dots greedily and leaves validation to Decimal::tryParse, so "1.2.3" is
    // read whole and refused. ".5" never gets here, because primary() wants a digit first.
    NodePtr numberLiteral()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        const QStringView digits = text_.mid(start, pos_ - start);
        const std::optional<Decimal> value = Decimal::tryParse(digits);
        if (!value)
            fail(QStringLiteral("数字“%1”无效").arg(clipped(digits)));
        auto node = std::make_shared<Node>();
        node->literal = *value;
        return made(std::move(node));
    }

    QStringView text_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    int nodes_ = 0;
    bool inSum_ = false;
};

// Null becomes a default Decimal, and a bool becomes 1 or 0. Text counts only if it parses as a
// number; anything else is an error naming its text.
Decimal toNumber(const fb::Value& value)
{
    if (value.isNull())
        return {};
    if (const std::optional<Decimal> n = reportNumber(value))
        return *n;
    if (value.kind() == fb::Value::Kind::Bool)
        return Decimal::fromInt(value.toBool() ? 1 : 0);
    if (value.kind() == fb::Value::Kind::Text)
        if (const std::optional<Decimal> n = Decimal::tryParse(value.toString()))
            return *n;
    throw ReportError(QStringLiteral("“%1”不是数字").arg(reportValueText(value)));
}

// Holds a reference to the context, so it must not outlive it. SUM builds short-lived evaluators
// on its own copy.
class Evaluator {
public:
    explicit Evaluator(const ReportContext& context) : c_(context) {}

    fb::Value eval(const Node& n) const
    {
        switch (n.kind) {
        case Node::Kind::Literal: return n.literal;
        case Node::Kind::Field: return field(n);
        case Node::Kind::Name: return name(n.name);
        case Node::Kind::Call: return call(n);
        case Node::Kind::Negate: return -toNumber(eval(*n.args[0]));
        case Node::Kind::Binary: return binary(n);
        }
        return {};
    }

private:
    const ReportData& data() const
    {
        static const ReportData empty;
        // With no data, a static empty ReportData stands in, so fields resolve as they would for
        // empty sources.
        return c_.data ? *c_.data : empty;
    }

    fb::Value field(const Node& n) const
    {
        const ReportData& d = data();
        const ReportRecord* record = nullptr;
        if (n.source.compare(kMasterSource, Qt::CaseInsensitive) == 0) {
            record = &d.master;
        } else if (n.source.compare(kDetailSource, Qt::CaseInsensitive) == 0) {
            if (d.details.empty())
                return {}; // no lines: their fields print empty
            // A detailRow outside the lines, such as -1 outside the detail band, reads the first
            // line: with 3 lines, -1 gives row 0.
            const int row = c_.detailRow >= 0 && c_.detailRow < static_cast<int>(d.details.size()) ? c_.detailRow : 0;
            record = &d.details[static_cast<size_t>(row)];
        } else if (d.variables.hasCategory(n.source)) {
            if (const fb::Value* v = d.variables.find(n.source, n.name))
                return *v;
            throw ReportError(QStringLiteral("变量类别“%1”中没有变量“%2”").arg(n.source, n.name));
        } else {
            throw ReportError(QStringLiteral("未知的数据源“%1”").arg(n.source));
        }
        if (const fb::Value* v = record->find(n.name))
            return *v;
        // A missing field is only an error when the record has values. A source with no row prints
        // empty for every name.
        if (record->isEmpty())
            return {}; // the source has no row at all
        throw ReportError(QStringLiteral("数据源“%1”中没有字段“%2”").arg(n.source, n.name));
    }

    fb::Value name(const QString& name) const
    {
        const auto is = [&name](const char16_t* builtin) {
            return name.compare(QStringView(builtin), Qt::CaseInsensitive) == 0;
        };
        // Built-in names are checked before variables, so a variable called Page is never reached.
        if (is(u"Page") || is(u"Page#"))
            return c_.page;
        if (is(u"TotalPages") || is(u"TotalPages#"))
            return c_.totalPages;
        // Outside the detail band detailRow is -1, so Line gives 0 there.
        if (is(u"Line") || is(u"Line#"))
            return c_.detailRow + 1;
        // Date and Time read the clock at each evaluation.
        if (is(u"Date"))
            return QDate::currentDate();
        if (is(u"Time"))
            return QTime::currentTime();
        if (const fb::Value* v = data().variables.find(name))
            return *v;
        throw ReportError(QStringLiteral("未知的变量“%1”").arg(name));
    }

    void checkArity(const Node& n, size_t arity) const
    {
        if (n.args.size() != arity)
            throw ReportError(QStringLiteral("函数 %1 需要 %2 个参数").arg(n.name).arg(arity));
    }

    fb::Value call(const Node& n) const
    {
        const auto is = [&n](const char16_t* builtin) {
            return n.name.compare(QStringView(builtin), Qt::CaseInsensitive) == 0;
        };
        // Handled before the arguments are evaluated, because its argument must be evaluated once
        // per line rather than once. Lines with values 2, 3 and 5 give 10; with no lines the
        // result is a default Decimal.
        if (is(u"SUM")) {
            checkArity(n, 1);
            Decimal total;
            ReportContext line = c_;
            for (size_t row = 0; row < data().details.size(); ++row) {
                line.detailRow = static_cast<int>(row);
                total += toNumber(Evaluator(line).eval(*n.args[0]));
            }
            return total;
        }
        // The arguments are evaluated left to right, before the function is looked up and before
        // its arity is checked.
        std::vector<fb::Value> args;
        for (const NodePtr& arg : n.args)
            args.push_back(eval(*arg));
        // Functions of ReportData come before the built-ins, so one named SmallToBig would take
        // its place.
        if (const ReportFunctions::Entry* f = data().functions.find(n.name)) {
            checkArity(n, static_cast<size_t>(f->arity));
            return f->call(args);
        }
        if (is(u"SmallToBig")) {
            checkArity(n, 1);
            return AmountInWords(toNumber(args[0]));
        }
        if (is(u"FormatFloat")) {
            checkArity(n, 2);
            // The format comes first and the number second, as in FormatFloat('0.00', x).
            return formatReportNumber(toNumber(args[1]), args[0].toString());
        }
        throw ReportError(QStringLiteral("未知的函数“%1”").arg(n.name));
    }

    fb::Value binary(const Node& n) const
    {
        // Both sides are always evaluated. When '+' has text on either side, it joins the two
        // sides' texts instead of adding.
        const fb::Value left = eval(*n.args[0]);
        const fb::Value right = eval(*n.args[1]);
        if (n.op == u'+' && (left.kind() == fb::Value::Kind::Text || right.kind() == fb::Value::Kind::Text))
            return reportValueText(left) + reportValueText(right);
        const Decimal a = toNumber(left);
        const Decimal b = toNumber(right);
        switch (n.op.unicode()) {
        case u'+': return a + b;
        case u'-': return a - b;
        case u'*': return a * b;
        // Only '/' reaches the default. A zero divisor is refused before dividing.
        default:
            if (b.isZero())
                throw ReportError(QStringLiteral("除数为零"));
            return a / b;
        }
    }

    const ReportContext& c_;
};

} // namespace

ReportExpression ReportExpression::parse(QStringView text)
{
    ReportExpression e;
    // A parser error leaves as the ReportError thrown by fail().
    e.root_ = Parser(text).parseAll();
    return e;
}

fb::Value ReportExpression::evaluate(const ReportContext& context) const
{
    // Decimal and database errors are rethrown as ReportError, so callers catch a single type.
    try {
        return Evaluator(context).eval(*root_);
    } catch (const DecimalError& e) {
        throw ReportError(e.message());
    } catch (const fb::Error& e) {
        throw ReportError(e.message());
    }
}

// Example: "No: [a] ok" gives the parts "No: ", the expression a, and " ok". "[[" adds one '[' to
// the literal, and a lone ']' outside brackets is plain text. Literal characters gather until an
// expression or the end flushes them.
ReportText ReportText::parse(const QString& text)
{
    ReportText result;
    result.source_ = text;
    QString literal;
    qsizetype i = 0;
    try {
        while (i < text.size()) {
            const QChar c = text[i];
            if (c != u'[') {
                literal += c;
                ++i;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'[') {
                literal += c;
                i += 2;
                continue;
            }
            // The closing bracket, skipping quoted text that may hold one.
            qsizetype end = i + 1;
            QChar quote;
            // Quoted text inside the brackets is skipped, so [ 'a]b' ] ends at the last ']'. A
            // doubled quote closes and reopens, which keeps it inside the quote.
            for (; end < text.size(); ++end) {
                const QChar e = text[end];
                if (!quote.isNull()) {
                    if (e == quote)
                        quote = QChar();
                } else if (e == u'\'' || e == u'"') {
                    quote = e;
                } else if (e == u']') {
                    break;
                }
            }
            if (end >= text.size())
                throw ReportError(QStringLiteral("缺少“]”"));
            // The text between the brackets, with neither bracket. Blanks alone are refused, so "[
            // ]" is an error.
            const QStringView inner = QStringView(text).mid(i + 1, end - i - 1);
            if (inner.trimmed().isEmpty())
                throw ReportError(QStringLiteral("[] 中没有表达式"));
            if (!literal.isEmpty())
                result.parts_.push_back({literal, std::nullopt});
            literal.clear();
            result.parts_.push_back({QString(), ReportExpression::parse(inner)});
            i = end + 1;
        }
    } catch (const ReportError& e) {
        // The message names the whole text, clipped, ahead of the parser's own message.
        throw ReportError(QStringLiteral("“%1”中的表达式有误：%2").arg(clipped(text), e.message()));
    }
    if (!literal.isEmpty())
        result.parts_.push_back({literal, std::nullopt});
    return result;
}

ReportText::Result ReportText::evaluate(const ReportContext& context, QStringView format) const
{
    Result result;
    try {
        for (const Part& part : parts_) {
            if (!part.expression) {
                result.text += part.literal;
                continue;
            }
            const fb::Value value = part.expression->evaluate(context);
            result.text += reportValueText(value, format);
            // A number is kept only when the text is that single bracket. "Total: [x]" has two
            // parts and keeps none.
            if (parts_.size() == 1)
                result.number = reportNumber(value);
        }
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("“%1”中的表达式有误：%2").arg(clipped(source_), e.message()));
    }
    // With a number format, the number is read back from its formatted text with the thousands
    // commas removed. If the format shows 1234.567 as "1,234.57", the number becomes 1234.57,
    // matching what is printed.
    if (result.number && isNumberFormat(format))
        result.number = Decimal::parse(formatReportNumber(*result.number, format).remove(u','));
    return result;
}

// True once any part is an expression. A text holding only literals and "[[" has none.
bool ReportText::hasExpressions() const
{
    for (const Part& part : parts_)
        if (part.expression)
            return true;
    return false;
}
