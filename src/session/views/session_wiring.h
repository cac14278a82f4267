#pragma once

namespace hc {

class AppRoot;
class SessionNavigation;
struct ViewContext;

// Joins the session to the interface root at start: the router's guard asks the auth store who
// is signed in, a rejected token leads to sign-in, every home frame the root builds shows the
// doctor's profile and offers the sign-out, and a saved draft is offered back.
SessionNavigation& installSession(AppRoot& root, const ViewContext& context);

} // namespace hc
