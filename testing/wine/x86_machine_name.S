# A static 32-bit x86 Linux program that exits 0 only when the kernel runs it
# itself: it asks the kernel for its machine name (newuname) and compares it
# with "x86_64", what a 64-bit kernel tells the 32-bit programs it runs.
# Through qemu the answer is "i686" (exit 1); where nothing can run i386
# programs, starting it fails. No C library: nothing to install for it.
        .text
        .globl _start
_start:
        movl $122, %eax                 # newuname(&name)
        movl $name, %ebx
        int $0x80
        movl name+260, %eax             # the machine field: 4 fields of 65 bytes in
        xorl $0x5f363878, %eax          # "x86_"
        movzwl name+264, %ecx
        xorl $0x3436, %ecx              # "64"
        orl %ecx, %eax
        negl %eax                       # carry set when anything differed
        sbbl %ebx, %ebx
        negl %ebx                       # exit status 0 or 1
        movl $1, %eax                   # exit
        int $0x80
        .bss
name:   .space 390                      # struct new_utsname: 6 fields of 65 bytes
