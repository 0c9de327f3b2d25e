#pragma once

#include <memory>

/** Stands in for the settings daemon of a desktop session on the benchmark's X server: owns
    the XSETTINGS selection and publishes a theme name and a window scale, as GNOME, KDE and
    Xfce sessions do. Without one (a bare Xvfb), JUCE asks child processes (gsettings) for
    them, waiting up to 200 ms each, the first time a window is made. */
class DesktopSettings
{
public:
    DesktopSettings();
    ~DesktopSettings();

    /** False when the X server could not be reached or another client owns the settings. */
    bool isPublished() const noexcept;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
