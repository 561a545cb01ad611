/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * Calling a stdcall function with a list of 32-bit stack slots and finding
 * out whether it removed exactly those slots from the stack. */

#ifndef TOVALMERE_TESTS_HOST_STACK_CALL_H_
#define TOVALMERE_TESTS_HOST_STACK_CALL_H_

#include <stdint.h>

/* Pushes slots[n-1] .. slots[0] (so slots[0] is the first argument), calls
 * fn and stores its EAX in *result. Returns how far the stack pointer is
 * from where it was before the pushes: 0 when fn removed exactly n slots. */
int32_t StackCheckedCall(const void* fn, const uint32_t* slots, int32_t n,
                         uint32_t* result);

#endif
