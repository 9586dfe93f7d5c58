/* User program of a controller on the HC32F460: 512 KiB flash at 0x00000000, 188 KiB SRAM from 0x1FFF8000.
   The firmware keeps flash below 0x00040000 and SRAM below 0x20010000.
   The image starts with the program header (entry and tables), which keeps
   InitIecPro and everything it reaches alive when unused sections are
   collected. Nothing runs before InitIecPro: libquelt copies .data and clears
   .bss on the first call. */
ENTRY(InitIecPro)
EXTERN(InitIecPro)

MEMORY
{
  PLC_FLASH (rx)  : ORIGIN = 0x00040000, LENGTH = 256K
  PLC_RAM   (rwx) : ORIGIN = 0x20010000, LENGTH = 92K
}

SECTIONS
{
  .quelt_header :
  {
    KEEP (*(.quelt_header))
  } > PLC_FLASH

  .text :
  {
    . = ALIGN(4);
    *(.text .text.*)
    *(.glue_7) *(.glue_7t) *(.vfp11_veneer) *(.v4_bx)
    KEEP (*(.init))
    KEEP (*(.fini))
    . = ALIGN(4);
  } > PLC_FLASH

  .rodata :
  {
    . = ALIGN(4);
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > PLC_FLASH

  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > PLC_FLASH
  .ARM.exidx :
  {
    __exidx_start = .;
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    __exidx_end = .;
  } > PLC_FLASH

  /* Constructors never run on the device; the arrays only have to stay in flash. */
  .init_array :
  {
    . = ALIGN(4);
    KEEP (*(.preinit_array))
    KEEP (*(SORT(.init_array.*)))
    KEEP (*(.init_array))
    KEEP (*(SORT(.fini_array.*)))
    KEEP (*(.fini_array))
    . = ALIGN(4);
  } > PLC_FLASH

  .data :
  {
    . = ALIGN(4);
    __quelt_data_start = .;
    *(.data .data.*)
    *(.sdata .sdata.*)
    . = ALIGN(4);
    __quelt_data_end = .;
  } > PLC_RAM AT > PLC_FLASH
  __quelt_data_load = LOADADDR(.data);
  __quelt_image_end = LOADADDR(.data) + SIZEOF(.data);

  .bss (NOLOAD) :
  {
    . = ALIGN(4);
    __quelt_bss_start = .;
    *(.bss .bss.*)
    *(.sbss .sbss.*)
    *(COMMON)
    . = ALIGN(4);
    __quelt_bss_end = .;
  } > PLC_RAM

  __quelt_heap_start = ALIGN(__quelt_bss_end, 8);
  __quelt_heap_end = ORIGIN(PLC_RAM) + LENGTH(PLC_RAM);

  /DISCARD/ : { *(.comment) *(.note.GNU-stack) }
}
