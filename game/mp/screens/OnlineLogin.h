#pragma once

#include "game/ui/menus/MenuState.h"

#include <memory>
#include <string>

class IMpTextField;

namespace Menus
{
/// The online login form, registered as "OnlineLogin": user name and masked password typed on the
/// virtual keyboard, a remember-me switch, login, two buttons that open the service's web portal,
/// and back. Hands the credentials to the online manager and pushes the logging-in screen; logs in
/// by itself on focus when the credentials are remembered or going online was requested.
class OnlineLogin : public MenuState
{
public:
    static constexpr int kEditSize = 128;

    OnlineLogin();
    /// Releases the keyboard's hook on the edit buffer.
    ~OnlineLogin() override;

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    void Update() override;
    void SetInterrupted(bool interrupted) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    /// Copies the fields' texts into the online manager and, when both are given, pushes the
    /// logging-in screen in online mode; otherwise shows what is missing.
    void Login();

    /// The web portal opened by the registration and password buttons, with "lg=<language>" and
    /// "PXI=<game id>" added to its query. Empty (the default): the buttons open nothing.
    static void SetPortalAddress(const char* address);
    /// The page opened instead of the portal for Russian. Empty (the default): nothing opens.
    static void SetRussianPage(const char* address);
    /// The address the portal buttons open for a language, "" when none is set.
    static std::string PortalPageFor(int language);

    IMpTextField* GetUserNameField() const { return m_userNameField.get(); }
    IMpTextField* GetPasswordField() const { return m_passwordField.get(); }

private:
    /// Makes both fields once the shell's keyboard is installed.
    void MakeFields();
    /// Shows the remember-me tick as the online manager's flag says.
    void ShowRememberMark();
    /// Makes `field` the selected one (null: none) and marks both fields.
    void SelectField(IMpTextField* field);

    std::unique_ptr<IMpTextField> m_passwordField;
    std::unique_ptr<IMpTextField> m_userNameField;
    char m_editBuffer[kEditSize] = {};
    IMpTextField* m_selectedField = nullptr;
    /// The screen orientation setting seen at the last focus or change.
    int m_orientation = 0;
};
} // namespace Menus
