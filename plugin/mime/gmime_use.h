// GMime is set up once per process, before the first message is parsed, and never
// torn down: parsing may happen on any thread at any time after that.
#pragma once

namespace corvane {

void EnsureGMime();

}  // namespace corvane
