#pragma once

namespace quilvern {

// What assistive technology reads of the rich link label: its shown text,
// and each link as a child of its own (name, role, place, press action).

// Installs the accessibility factory for LinkLabel (once per process).
void InstallLinkLabelAccessibility();

}  // namespace quilvern
