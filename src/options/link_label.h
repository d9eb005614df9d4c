#pragma once

#include <QLabel>

namespace kanadex {

// A label that acts as a link when the left button clicks it. A screen reader sees a link
// named by its text, with a press action that clicks it.
class LinkLabel : public QLabel {
public:
    explicit LinkLabel(QWidget* parent);
};

}  // namespace kanadex
