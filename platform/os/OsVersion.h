// The system's version as one number, in the manner of the old desktop version code
// (10.5.8 was 0x1058): the major number in the high byte as two decimal digits, then the minor
// and the patch number one digit each, both capped at 9. On Linux it is the kernel's release.
#pragma once

// From a release text such as "6.1.0-18-amd64" (uname's release): 0x0610. Missing numbers
// count as 0; a text that starts with no number gives 0.
int OsVersionCodeFromRelease(const char* release);

// The running kernel's code (uname); 0 when uname fails.
int OsVersionCode();
