#pragma once
// The splash picture shown while the windows are built.
#include <QSplashScreen>

namespace qm {

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    SplashScreen();
};

} // namespace qm
