// Grids of the ledger forms whose rows are coloured by what the row holds
// (the level of an account, the length of its number).
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace ledger {

struct RowColours {
    QColor text;
    QColor background;
};

class RowColourDelegate : public QStyledItemDelegate {
public:
    using Rule = std::function<std::optional<RowColours>(int row)>;
    RowColourDelegate(Rule rule, QObject* parent) : QStyledItemDelegate(parent), rule_(std::move(rule)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const std::optional<RowColours> c = rule_(index.row())) {
            option->backgroundBrush = c->background;
            option->palette.setColor(QPalette::Text, c->text);
        }
    }

private:
    Rule rule_;
};

} // namespace ledger
