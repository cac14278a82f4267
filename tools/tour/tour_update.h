#pragma once

namespace hc::tour {

class TourDriver;

// The update prompt after a downloaded installer failed the publisher's signature check.
void tamperedInstaller(TourDriver& driver);

} // namespace hc::tour
