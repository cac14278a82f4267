#pragma once

#include <QWidget>

namespace hc {

struct RouteLocation;
struct ViewContext;

// The honest screen of a route whose screen is not built yet: its header and "此功能即将上线".
class ComingSoonView : public QWidget {
    Q_OBJECT
public:
    ComingSoonView(const ViewContext& context, const RouteLocation& location,
                   QWidget* parent = nullptr);
};

} // namespace hc
