// Keeps the host library valid while a build has no subsystem sources.
